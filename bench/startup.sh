#!/usr/bin/env bash
# What a short grf run costs before it does anything, against a reference grf (another
# build, of another commit): the instructions callgrind counts (the dynamic loader's work
# included) and GNU time's max RSS, for `grf --version` and a `grf data` of a ten-row CSV.
# Prints each figure and the ratio to the reference's. Instruction counts barely move from
# run to run; the RSS is the median of RUNS runs. Not part of the test suite; run it by hand:
#
#     bench/startup.sh REFERENCE-GRF [GRF]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/lib.sh"
[ $# -ge 1 ] || {
  echo "usage: bench/startup.sh REFERENCE-GRF [GRF]"
  exit 2
}
reference=$(realpath "$1")
grf=$(realpath "${2:-$root/build/grf}")
runs=${RUNS:-5}
command -v valgrind >/dev/null || {
  echo "valgrind is needed (Debian's valgrind)"
  exit 2
}
[ -x "$reference" ] || {
  echo "no grf at $reference"
  exit 2
}
sales_bench "$grf" 10

# instructions BINARY ARGS...: the instructions callgrind counts for one run.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$@" 2>&1 >/dev/null |
    awk '/Collected :/ { print $NF }'
}
# max_rss BINARY ARGS...: the median max RSS (KB) of $runs runs.
max_rss() {
  for ((r = 0; r < runs; r++)); do measure "$@" | cut -d' ' -f2; done | median
}

cd "$work"
for what in version data; do
  case $what in
    version) args=(--version) ;;
    data) args=(data SALES.GRF --data sales.csv) ;;
  esac
  ref_i=$(instructions "$reference" "${args[@]}")
  grf_i=$(instructions "$grf" "${args[@]}")
  ref_m=$(max_rss "$reference" "${args[@]}")
  grf_m=$(max_rss "$grf" "${args[@]}")
  printf '%-8s instructions %11d reference %11d ratio %.3f   max RSS %6d KB reference %6d KB ratio %.3f\n' \
    "$what" "$grf_i" "$ref_i" "$(awk -v a="$grf_i" -v b="$ref_i" 'BEGIN { print a / b }')" \
    "$grf_m" "$ref_m" "$(awk -v a="$grf_m" -v b="$ref_m" 'BEGIN { print a / b }')"
done
