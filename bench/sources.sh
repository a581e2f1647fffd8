#!/usr/bin/env bash
# What `grf data` costs reading one table as CSV, as NDJSON, as a JSON array and as DBF
# (written through shapelib), each with --threads 1 (the JSON and DBF readers are single
# readers), for a bar graph of three sums by a text column over 1,000,000 rows (about 40 MB
# of CSV), timed side by side in one run against `wc -l` on the file, a hard-coded reference
# for this one chart (bench/data_reference.cc, built here), nlohmann-json's parse of the
# NDJSON alone (bench/json_floor.cc, built here: the floor under grf's JSON reader) and
# sqlite3's own GROUP BY of the same sums (skipped without the sqlite3 command); then the
# peak memory of `grf data` on 10,000,000 generated rows streamed through --data -, as CSV
# and as NDJSON. Prints the medians, the ratios and the peak memory (max RSS); fails when
# grf data takes more than twice the reference, NDJSON, JSON or DBF more than three times
# the CSV, or a stream needs 16 MB or more. bench/data.sh times
# the CSV path on every core against its peers. Not part of the test suite; run it by hand
# on a built tree (GNU time is needed for the memory figures):
#
#     bench/sources.sh [PATH-TO-GRF] [ROWS]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
grf=${1:-$root/build/grf}
rows=${2:-1000000}
stream_rows=${STREAM_ROWS:-10000000}
runs=${RUNS:-5}
limit=2.0
source_limit=3.0
memory_limit_kb=16384

# shellcheck source=bench/lib.sh
. "$root/bench/lib.sh"
sales_bench "$grf" "$rows"
g++ -O2 -std=c++20 -o "$work/data_reference" "$root/bench/data_reference.cc"
g++ -O2 -std=c++20 -o "$work/dbf_from_csv" "$root/bench/dbf_from_csv.cc" -lshp
g++ -O2 -std=c++20 -o "$work/json_floor" "$root/bench/json_floor.cc"
# The same rows as NDJSON, as a JSON array and as DBF.
to_ndjson() {
  awk -F, 'NR > 1 { printf "{\"REGION\":\"%s\",\"MONTH\":%s,\"A\":%s,\"B\":%s,\"C\":%s}\n", $1, $2, $3, $4, $5 }'
}
to_ndjson <"$work/sales.csv" >"$work/sales.ndjson"
awk 'BEGIN { print "[" } NR > 1 { print prev "," } { prev = $0 } END { print prev; print "]" }' \
  "$work/sales.ndjson" >"$work/sales.json"
"$work/dbf_from_csv" "$work/sales.csv" "$work/sales.dbf"
have_sqlite=
if command -v sqlite3 >/dev/null; then
  have_sqlite=1
  sqlite3 "$work/sales.db" \
    "CREATE TABLE sales (REGION TEXT, MONTH INTEGER, A REAL, B REAL, C REAL);" \
    ".import --csv --skip 1 $work/sales.csv sales"
fi

commands=(grf ndjson json dbf reference json_floor wc)
[ -n "$have_sqlite" ] && commands+=(sqlite3)
run() {
  case "$1" in
    grf) measure "$grf" data "$work/SALES.GRF" --data "$work/sales.csv" --threads 1 ;;
    ndjson) measure "$grf" data "$work/SALES.GRF" --data "$work/sales.ndjson" --threads 1 ;;
    json) measure "$grf" data "$work/SALES.GRF" --data "$work/sales.json" --threads 1 ;;
    dbf) measure "$grf" data "$work/SALES.GRF" --data "$work/sales.dbf" --threads 1 ;;
    reference) measure "$work/data_reference" "$work/sales.csv" ;;
    json_floor) measure "$work/json_floor" "$work/sales.ndjson" ;;
    wc) measure wc -l "$work/sales.csv" ;;
    sqlite3) measure sqlite3 "$work/sales.db" \
      "SELECT REGION, SUM(A), SUM(B), SUM(C) FROM sales GROUP BY REGION" ;;
  esac
}
side_by_side "$runs" "${commands[@]}"

# grf's own time here is bound by the generator feeding it.
sales_csv "$stream_rows" |
  /usr/bin/time -f '%e %M' -o "$work/stream" "$grf" data "$work/SALES.GRF" --data - --threads 1 >/dev/null
read -r stream_s stream_grf_kb <"$work/stream"
echo "stream of $stream_rows rows through --data -: grf data max RSS $stream_grf_kb KB" \
  "($stream_s s, fed by awk)"
sales_csv "$stream_rows" | to_ndjson |
  /usr/bin/time -f '%e %M' -o "$work/stream" "$grf" data "$work/SALES.GRF" --data - --threads 1 >/dev/null
read -r ndjson_s stream_ndjson_kb <"$work/stream"
echo "stream of $stream_rows NDJSON rows through --data -: grf data max RSS" \
  "$stream_ndjson_kb KB ($ndjson_s s, fed by awk)"

awk -v g="${med[grf]}" -v r="${med[reference]}" -v w="${med[wc]}" -v s="${med[sqlite3]:-}" \
  -v n="${med[ndjson]}" -v j="${med[json]}" -v d="${med[dbf]}" -v f="${med[json_floor]}" \
  -v source_limit="$source_limit" \
  -v limit="$limit" -v kb="$stream_grf_kb" -v nkb="$stream_ndjson_kb" \
  -v kb_limit="$memory_limit_kb" 'BEGIN {
  printf "ratio grf data / reference: %.2f (limit %.2f)\n", g / r, limit
  printf "ratio grf data / wc -l:     %.2f\n", g / w
  if (s != "") printf "ratio grf data / sqlite3:   %.2f\n", g / s
  printf "ratio NDJSON / CSV:         %.2f (limit %.2f)\n", n / g, source_limit
  printf "ratio JSON array / CSV:     %.2f (limit %.2f)\n", j / g, source_limit
  printf "ratio json_floor / CSV:     %.2f (nlohmann-json alone)\n", f / g
  printf "ratio NDJSON / json_floor:  %.2f\n", n / f
  printf "ratio DBF / CSV:            %.2f (limit %.2f)\n", d / g, source_limit
  printf "peak memory on the stream:  %d KB CSV, %d KB NDJSON (limit %d KB)\n", kb, nkb, kb_limit
  exit (g / r > limit || n / g > source_limit || j / g > source_limit || d / g > source_limit ||
        kb >= kb_limit || nkb >= kb_limit)
}'
