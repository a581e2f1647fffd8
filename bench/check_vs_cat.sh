#!/usr/bin/env bash
# How much `grf check` costs on many forms against `cat` on the same files and against a
# floor of its own (bench/read_floor.c: open, read and close each file, built -O2 -static):
# generates the forms in a temporary folder, then, from inside it, times the best of
# several runs of each over all the files at once, named relatively and listed before the
# clock starts. Prints the times and the ratios; fails when grf check costs more than
# twice what cat does, or when any timed command fails. Not part of the test suite; run
# it by hand on a built tree:
#
#     bench/check_vs_cat.sh [PATH-TO-GRF] [NUMBER-OF-FORMS]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
grf=$(realpath "${1:-$root/build-release/grf}")
count=${2:-10000}
runs=${RUNS:-5}
limit=2.0

[ -x "$grf" ] || {
  echo "no grf at $grf: build it first (cmake --workflow --preset package)"
  exit 2
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -static -o "$work/read_floor" "$root/bench/read_floor.c"

# Twenty different templates (types, titles, lengths, both layouts), repeated by doubling
# and cut into one file per form by split.
mkdir "$work/templates" "$work/forms"
for i in $(seq 0 19); do
  type=$((i % 6 + 1))
  printf '{"graph_type": %d, "expr": ["X%d", "Y%d", "Z"], "page_title": "Form %d",
           "footnote": "%*s", "background_color": %d}\n' \
    "$type" "$i" "$i" "$i" $((i * 4)) "" $((i % 16)) >"$work/templates/$i.json"
  "$grf" new --from-json "$work/templates/$i.json" "$work/templates/$i.GRF" >/dev/null
done
cat "$work"/templates/*.GRF >"$work/all"
while [ "$(stat -c %s "$work/all")" -lt $((count * 768)) ]; do
  cat "$work/all" "$work/all" >"$work/twice" && mv "$work/twice" "$work/all"
done
head -c $((count * 768)) "$work/all" | (cd "$work/forms" && split -b 768 -a 6 -d --additional-suffix=.GRF - F)
rm "$work/all"
cd "$work/forms"
forms=(*.GRF)
[ "${#forms[@]}" -eq "$count" ] || {
  echo "made ${#forms[@]} forms, not $count"
  exit 1
}
echo "forms: $count in $work/forms"

# The best of the runs of a command over every form, in microseconds.
best() {
  local best_us= r start end us
  for ((r = 0; r < runs; r++)); do
    start=${EPOCHREALTIME/./}
    "$@" "${forms[@]}" >/dev/null || {
      echo "$* failed on the forms" >&2
      return 1
    }
    end=${EPOCHREALTIME/./}
    us=$((end - start))
    if [ -z "$best_us" ] || [ "$us" -lt "$best_us" ]; then best_us=$us; fi
  done
  echo "$best_us"
}

# Every form is sound, and the cache is warm.
"$grf" check "${forms[@]}" || {
  echo "grf check found problems in the generated forms"
  exit 1
}
cat "${forms[@]}" >/dev/null
cat_us=$(best cat)
floor_us=$(best "$work/read_floor")
grf_us=$(best "$grf" check)
awk -v c="$cat_us" -v f="$floor_us" -v g="$grf_us" -v n="$count" -v limit="$limit" 'BEGIN {
  printf "open+read+close: %8.1f ms\ncat:             %8.1f ms\ngrf check:       %8.1f ms\n",
         f / 1e3, c / 1e3, g / 1e3
  printf "ratio grf check / cat on %d forms: %.2f (limit %.2f)\n", n, g / c, limit
  printf "ratio grf check / open+read+close on %d forms: %.2f\n", n, g / f
  exit (g / c > limit)
}'
