#!/usr/bin/env bash
# How close a scripted run of the editor comes to its floor: a minimal C program
# (bench/editor_floor.c, built -O2 -static like the release editor) that makes the system
# calls such a run cannot do without. Four runs: a new form and an existing one, each with
# standard input from a file and from a pipe. Each pair runs side by side RUNS times
# (bench/pair_runs.c); prints the medians, the ratio editor / floor and the system calls
# of both (strace -c -f), and fails when a ratio is over the limit. Not part of the test
# suite; run it by hand on a built tree (the release build, which is linked statically):
#
#     bench/editor.sh [PATH-TO-GRFEDIT]
#
# The forms live in /dev/shm where there is one (BENCH_DIR chooses another folder), so
# that syncing the disk does not drown the cost of the run itself.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
grfedit=$(realpath "${1:-$root/build-release/grfedit}")
runs=${RUNS:-1000}
limit=${LIMIT:-1.10}

[ -x "$grfedit" ] || {
  echo "no grfedit at $grfedit: build it first (cmake --workflow --preset editor)"
  exit 2
}
command -v strace >/dev/null || {
  echo "strace is needed for the system call counts: scripts/install-deps ci"
  exit 2
}
base=${BENCH_DIR:-$([ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")}
work=$(mktemp -d "$base/grfedit-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cc -O2 -static -o "$work/editor_floor" "$root/bench/editor_floor.c"
cc -O2 -o "$work/pair_runs" "$root/bench/pair_runs.c"
cd "$work"

# A new bar graph (the README's answers), then keeping everything of the existing form.
printf '3\nMONTH\nAMOUNT\n\nMonthly sales\n\n\n\nn\nn\n' >new.txt
printf 'n\nn\nn\nn\n' >existing.txt
# What the editor writes for each, which the floor writes too.
"$grfedit" SALES <new.txt >new.out
"$grfedit" SALES <existing.txt >existing.out
[ "$(wc -c <SALES.GRF)" -eq 768 ] || {
  echo "the editor did not save SALES.GRF"
  exit 1
}
mv SALES.GRF existing.GRF

# The number of system calls a command makes, standard input from $1 ("file" or "pipe").
syscalls() {
  local input=$1 answers=$2
  shift 2
  if [ "$input" = file ]; then
    strace -f -c -o calls.txt "$@" <"$answers" >/dev/null
  else
    cat "$answers" | strace -f -c -o calls.txt "$@" >/dev/null
  fi
  awk '$NF == "total" {print $4}' calls.txt
}

# Each run starts from no form or from the editor's.
fresh() { if [ "$form" = new ]; then rm -f SALES.GRF; else cp existing.GRF SALES.GRF; fi; }

echo "grfedit: $grfedit ($(readelf -d "$grfedit" 2>/dev/null | grep -q NEEDED && echo dynamic || echo static))"
echo "forms in $work, $runs runs of each"
printf '%-20s %12s %12s %7s %15s %13s\n' run "editor µs" "floor µs" ratio "editor calls" "floor calls"
over=0
for form in new existing; do
  answers=$form.txt
  count=$(wc -l <"$answers")
  for input in file pipe; do
    fresh
    floor=("$work/editor_floor" "$form" SALES.GRF "$count" "$(cat "$form.out")")
    read -r editor_ns floor_ns < <("$work/pair_runs" "$runs" "$form" "$input" "$answers" SALES.GRF \
      -- "$grfedit" SALES -- "${floor[@]}")
    fresh
    editor_calls=$(syscalls "$input" "$answers" "$grfedit" SALES)
    fresh
    floor_calls=$(syscalls "$input" "$answers" "${floor[@]}")
    ratio=$(awk -v e="$editor_ns" -v f="$floor_ns" 'BEGIN {printf "%.2f", e / f}')
    printf '%-20s %12.1f %12.1f %7s %15s %13s\n' "$form form, $input" \
      "$(awk -v n="$editor_ns" 'BEGIN {print n / 1000}')" \
      "$(awk -v n="$floor_ns" 'BEGIN {print n / 1000}')" "$ratio" "$editor_calls" "$floor_calls"
    awk -v r="$ratio" -v l="$limit" 'BEGIN {exit !(r > l)}' && over=1
  done
done
echo "limit: editor / floor at most $limit"
exit "$over"
