#!/usr/bin/env bash
# What `grf data` costs on a bar graph of three sums by a text column, at 1,000,000 and at
# 10,000,000 rows of CSV (about 40 and 400 MB), timed side by side in one run: `grf data
# --threads 1` and `grf data` on every core as whole processes, `wc -l` on the file, a
# hard-coded single pass for this one chart (bench/data_reference.cc, built here) and, as a
# peer, a column-store database (the npm package @duckdb/node-api, installed into the
# scratch folder when node and npm are there; skipped with a note otherwise), its
# SELECT REGION, SUM(A), SUM(B), SUM(C) FROM read_csv(...) GROUP BY REGION timed in its
# own process from the query's start to its result, on one thread and on every core. Then
# the peak memory of `grf data` on 10,000,000 generated rows streamed through --data - at
# one thread. Prints the medians, the ratios, the peak memory (max RSS) and the goals;
# fails when a goal is missed. Not part of the test suite; run it by hand on a built tree
# (GNU time is needed for the memory figures):
#
#     bench/data.sh [PATH-TO-GRF] [ROWS...]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
grf=${1:-$root/build/grf}
shift || true
sizes=("${@:-1000000}")
[ $# -eq 0 ] && sizes=(1000000 10000000)
stream_rows=${STREAM_ROWS:-10000000}
runs=${RUNS:-5}
cores=$(nproc)

# shellcheck source=bench/lib.sh
. "$root/bench/lib.sh"
sales_bench "$grf" "${sizes[0]}"
g++ -O2 -std=c++20 -o "$work/data_reference" "$root/bench/data_reference.cc"

have_duckdb=
if command -v node >/dev/null && command -v npm >/dev/null; then
  if (cd "$work" && npm install --no-audit --no-fund --silent @duckdb/node-api >/dev/null 2>&1)
  then
    have_duckdb=1
  else
    echo "note: npm could not install @duckdb/node-api; the database is left out"
  fi
else
  echo "note: node and npm are not there; the database is left out"
fi
duckdb() { NODE_PATH="$work/node_modules" node "$root/bench/duckdb_sums.mjs" "$@"; }

run() {
  case "$1" in
    grf1) measure "$grf" data "$work/SALES.GRF" --data "$work/sales.csv" --threads 1 ;;
    grf) measure "$grf" data "$work/SALES.GRF" --data "$work/sales.csv" ;;
    reference) measure "$work/data_reference" "$work/sales.csv" ;;
    wc) measure wc -l "$work/sales.csv" ;;
  esac
}

missed=0
for rows in "${sizes[@]}"; do
  [ "$rows" = "${sizes[0]}" ] || sales_csv "$rows" >"$work/sales.csv"
  echo "== $rows rows, $(wc -c <"$work/sales.csv") bytes, $cores cores"
  side_by_side "$runs" grf1 grf reference wc
  duck1= duckn=
  if [ -n "$have_duckdb" ]; then
    duck1=$(duckdb "$work/sales.csv" 1 "$runs")
    duckn=$(duckdb "$work/sales.csv" "$cores" "$runs")
    printf '%-11s median %7.3f s   (in its process)\n' "duckdb 1" "$duck1" "duckdb $cores" "$duckn"
  fi
  awk -v g1="${med[grf1]}" -v g="${med[grf]}" -v r="${med[reference]}" -v w="${med[wc]}" \
    -v d1="$duck1" -v dn="$duckn" -v kb="${rss[grf]}" -v kb1="${rss[grf1]}" -v n="$cores" 'BEGIN {
    missed = 0
    printf "grf data --threads 1 / reference:    %.2f (goal 1.3)\n", g1 / r; missed += g1 / r > 1.3
    printf "grf data / wc -l:                    %.2f (goal 3)\n", g / w; missed += g / w > 3
    printf "grf data --threads 1 / grf data:     %.2f\n", g1 / g
    if (d1 != "") {
      printf "grf data --threads 1 / duckdb 1:     %.2f\n", g1 / d1
      printf "grf data / duckdb %d:                %.2f (goal 0.8)\n", n, g / dn
      missed += g / dn > 0.8
    }
    limit = 16384 + 4096 * n
    printf "peak memory, %d threads on a file:   %d KB (goal %d KB)\n", n, kb, limit
    printf "peak memory, 1 thread on a file:     %d KB\n", kb1
    missed += kb > limit
    exit missed > 0
  }' || missed=1
done

# grf's own time here is bound by the generator feeding it.
sales_csv "$stream_rows" | /usr/bin/time -f '%e %M' -o "$work/stream" \
  "$grf" data "$work/SALES.GRF" --data - --threads 1 >/dev/null
read -r stream_s stream_grf_kb <"$work/stream"
echo "stream of $stream_rows rows through --data - --threads 1: max RSS $stream_grf_kb KB" \
  "(goal under 16384 KB; $stream_s s, fed by awk)"
[ "$stream_grf_kb" -lt 16384 ] || missed=1
exit "$missed"
