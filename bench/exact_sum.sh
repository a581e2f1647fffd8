#!/usr/bin/env bash
# What an exact sum costs against a naive loop on 30 million doubles, measured side by
# side in one run (bench/exact_sum.cc, built here with the library's exact sum), and the
# bytes each accumulator takes. Not part of the test suite; run it by hand:
#
#     bench/exact_sum.sh [COUNT] [RUNS]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -O2 -std=c++20 -I"$root" -o "$work/exact_sum" "$root/bench/exact_sum.cc" \
  "$root/data/compute/exact_sum.cc"
"$work/exact_sum" "$@"
