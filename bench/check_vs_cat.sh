#!/usr/bin/env bash
# How much `grf check` costs against `cat` on the same 10,000 forms: generates the forms
# in a temporary directory, times the best of several runs of each over all the files at
# once, and prints the ratio. Fails when grf check costs more than twice what cat does.
# Not part of the test suite; run it by hand on a built tree:
#
#     bench/check_vs_cat.sh [PATH-TO-GRF] [NUMBER-OF-FORMS]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
grf=${1:-$root/build/grf}
count=${2:-10000}
runs=${RUNS:-5}
limit=2.0

[ -x "$grf" ] || { echo "no grf at $grf: build it first (cmake --build --preset default)"; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Twenty different templates (types, titles, lengths, both layouts), repeated and cut
# into one file per form by split.
mkdir "$work/templates" "$work/forms"
for i in $(seq 0 19); do
  type=$((i % 6 + 1))
  printf '{"graph_type": %d, "expr": ["X%d", "Y%d", "Z"], "page_title": "Form %d",
           "footnote": "%*s", "background_color": %d}\n' \
    "$type" "$i" "$i" "$i" $((i * 4)) "" $((i % 16)) >"$work/templates/$i.json"
  "$grf" new --from-json "$work/templates/$i.json" "$work/templates/$i.GRF" >/dev/null
done
for ((n = 0; n < count; n += 20)); do cat "$work"/templates/*.GRF; done |
  head -c $((count * 768)) | (cd "$work/forms" && split -b 768 -a 5 -d --additional-suffix=.GRF - F)
echo "forms: $(ls "$work/forms" | wc -l) in $work/forms"

# The best of the runs, in seconds, of a command over every form.
best() {
  local best_ns=
  for ((r = 0; r < runs; r++)); do
    local start end
    start=$(date +%s%N)
    "$@" "$work"/forms/*.GRF >/dev/null
    end=$(date +%s%N)
    local ns=$((end - start))
    if [ -z "$best_ns" ] || [ "$ns" -lt "$best_ns" ]; then best_ns=$ns; fi
  done
  echo "$best_ns"
}

"$grf" check "$work"/forms/*.GRF  # every form is sound, and the cache is warm
cat "$work"/forms/*.GRF >/dev/null
cat_ns=$(best cat)
grf_ns=$(best "$grf" check)
awk -v c="$cat_ns" -v g="$grf_ns" -v n="$count" -v limit="$limit" 'BEGIN {
  printf "cat:       %8.1f ms\ngrf check: %8.1f ms\n", c / 1e6, g / 1e6
  printf "ratio grf check / cat on %d forms: %.2f (limit %.2f)\n", n, g / c, limit
  exit (g / c > limit)
}'
