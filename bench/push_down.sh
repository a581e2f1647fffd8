#!/usr/bin/env bash
# What a grouped graph of a PostgreSQL table costs computed by the server as one query
# (`grf data --push-down always`), against streaming every row to grf (`--push-down never`),
# against the same table as CSV, and against `psql -c` running the very query `grf sql`
# prints, by hand: starts a PostgreSQL server of its own (initdb and pg_ctl in a temporary
# folder, a Unix socket there; as root, the cluster belongs to nobody), loads ROWS rows of
# the benchmarks' sales table (ten regions, three numbers with two decimals) and draws the
# bar graph of the three sums by region, plus one of whole numbers (the count of rows and
# the sum of the month). Times the median of RUNS runs side by side, the peak memory (GNU
# time) and the bytes each run receives from the server (the sum of what its recvfrom calls
# return, counted under strace in a run of its own). The server may use eight workers for a
# query (jit off), as grf reads a CSV file on every core. Prints the figures and the ratios;
# fails when push-down is not at least 5 times faster than streaming, takes more than 1.5
# times psql, or receives more than 16 KB. Not part of the test suite; run it by hand on a
# built tree (Debian's postgresql, time and strace are needed):
#
#     bench/push_down.sh [PATH-TO-GRF] [ROWS]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
grf=$(realpath "${1:-$root/build/grf}")
rows=${2:-10000000}
runs=${RUNS:-3}
speedup_goal=5
psql_limit=1.5
bytes_limit=16384

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -x "$bin/initdb" ] || { echo "PostgreSQL's initdb is needed (Debian's postgresql)"; exit 2; }
command -v strace >/dev/null || { echo "strace is needed to count the bytes received"; exit 2; }

# shellcheck source=bench/lib.sh
. "$root/bench/lib.sh"
sales_bench "$grf" "$rows"
owner=()
if [ "$(id -u)" = 0 ]; then
  chown nobody "$work"
  owner=(runuser -u nobody --)
fi
cleanup() {
  "${owner[@]}" "$bin/pg_ctl" -D "$work/db" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
"${owner[@]}" "$bin/initdb" -D "$work/db" -U grf -A trust -E UTF8 >/dev/null
"${owner[@]}" "$bin/pg_ctl" -D "$work/db" -l "$work/db.log" -w \
  -o "-k $work -c listen_addresses='' -c shared_buffers=1GB -c max_worker_processes=16 -c max_parallel_workers=16 -c max_parallel_workers_per_gather=8 -c jit=off" \
  start >/dev/null
psql=(psql -X -q -h "$work" -U grf -d postgres)
"${psql[@]}" -c "CREATE TABLE sales (region text, month int, a float8, b float8, c float8)"
"${psql[@]}" -c "\\copy sales FROM '$work/sales.csv' CSV HEADER"
"${psql[@]}" -c "VACUUM ANALYZE sales"
# The server may scan the table with eight workers, as grf reads a CSV file on every core.
"${psql[@]}" -c "ALTER TABLE sales SET (parallel_workers = 8)"
url="postgresql://grf@/postgres?host=$work"
echo '{"graph_type": 1, "expr": ["REGION", "COUNT(*)", "SUM(MONTH)"]}' |
  "$grf" new --from-json - "$work/WHOLE.GRF" >/dev/null

for form in SALES WHOLE; do
  echo "== $form.GRF: $(cd "$work" && "$grf" json $form.GRF | grep -o '"expr":[^]]*]')"
  "$grf" sql "$work/$form.GRF" --data "$url" --table sales >"$work/$form.sql"
  # Each way must give the same numbers (CSV's sums exact, the server's within the last
  # digits): compared before anything is timed.
  "$grf" data "$work/$form.GRF" --data "$url" --table sales --push-down always >"$work/pushed"
  "$grf" data "$work/$form.GRF" --data "$url" --table sales --push-down never >"$work/streamed"
  "$grf" data "$work/$form.GRF" --data "$work/sales.csv" >"$work/csv"
  awk -F, 'FNR == 1 { file++ } file == 1 { a[FNR] = $0; next }
    { split(a[FNR], x, ","); for (i = 2; i <= NF; i++)
        if (x[i] != $i && (x[i] - $i) ^ 2 > 1e-20 * (x[i] ^ 2 + 1e-300)) {
          print "differ at line " FNR ": " a[FNR] " / " $0; bad = 1 } }
    END { exit bad }' "$work/streamed" "$work/pushed"
  # A table's categories come in byte order, the CSV's in order of first appearance.
  cmp -s <(sort "$work/streamed") <(sort "$work/csv") || { echo "streaming and CSV differ"; exit 1; }
  run() {
    case $1 in
      push-down) measure "$grf" data "$work/$form.GRF" --data "$url" --table sales --push-down always ;;
      streaming) measure "$grf" data "$work/$form.GRF" --data "$url" --table sales --push-down never ;;
      csv) measure "$grf" data "$work/$form.GRF" --data "$work/sales.csv" ;;
      psql) measure "${psql[@]}" -A -t -f "$work/$form.sql" ;;
    esac
  }
  side_by_side "$runs" push-down streaming csv psql
  received() {
    strace -f -qq -e trace=recvfrom -e signal=none -o "$work/strace" "$@" >/dev/null
    awk '/recvfrom\(/ && $NF ~ /^[0-9]+$/ { n += $NF } END { print n + 0 }' "$work/strace"
  }
  pushed_bytes=$(received "$grf" data "$work/$form.GRF" --data "$url" --table sales --push-down always)
  streamed_bytes=$(received "$grf" data "$work/$form.GRF" --data "$url" --table sales --push-down never)
  psql_bytes=$(received "${psql[@]}" -A -t -f "$work/$form.sql")
  echo "bytes received: push-down $pushed_bytes, streaming $streamed_bytes, psql $psql_bytes," \
    "CSV file $(stat -c %s "$work/sales.csv")"
  speedup=$(awk -v a="${med[streaming]}" -v b="${med[push-down]}" 'BEGIN { printf "%.1f", a / b }')
  vs_psql=$(awk -v a="${med[push-down]}" -v b="${med[psql]}" 'BEGIN { printf "%.2f", a / b }')
  vs_csv=$(awk -v a="${med[csv]}" -v b="${med[push-down]}" 'BEGIN { printf "%.1f", a / b }')
  echo "push-down: ${speedup}x faster than streaming, ${vs_csv}x faster than CSV," \
    "${vs_psql}x the time of psql"
  awk -v s="$speedup" -v g="$speedup_goal" 'BEGIN { exit !(s >= g) }' ||
    { echo "FAIL: push-down less than ${speedup_goal}x faster than streaming"; status=1; }
  awk -v r="$vs_psql" -v l="$psql_limit" 'BEGIN { exit !(r <= l) }' ||
    { echo "FAIL: push-down more than ${psql_limit}x psql"; status=1; }
  [ "$pushed_bytes" -le "$bytes_limit" ] ||
    { echo "FAIL: push-down received more than $bytes_limit bytes"; status=1; }
done
exit "${status:-0}"
