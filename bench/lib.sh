# What the benchmarks share, for them to source: the table they read, and timing commands
# side by side. The caller sets $work (a scratch folder) and defines run NAME, which runs
# the command of that name through measure.

# sales_csv ROWS: a CSV of REGION (10 names), MONTH (1..12) and three numbers A, B, C with
# two decimals, from a fixed seed.
sales_csv() {
  awk -v n="$1" 'BEGIN {
    split("North,South,East,West,Central,Coast,Mountain,Plains,Islands,Capital", r, ",")
    srand(7)
    print "REGION,MONTH,A,B,C"
    for (i = 0; i < n; i++)
      printf "%s,%d,%.2f,%.2f,%.2f\n", r[int(rand() * 10) + 1], int(rand() * 12) + 1,
             rand() * 100000, rand() * 10000, rand() * 1000000
  }'
}

# sales_bench GRF ROWS: checks for grf and GNU time, makes the scratch folder $work (gone at
# exit), and writes $work/sales.csv of ROWS rows and $work/SALES.GRF, the bar graph of the
# sums of A, B and C by REGION that the benchmarks draw.
sales_bench() {
  [ -x "$1" ] || { echo "no grf at $1: build it first (cmake --build --preset default)"; exit 2; }
  [ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time, Debian's time) is needed"; exit 2; }
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  sales_csv "$2" >"$work/sales.csv"
  echo "rows: $2, $(wc -c <"$work/sales.csv") bytes in $work/sales.csv"
  echo '{"graph_type": 1, "expr": ["REGION", "A", "B", "C"]}' |
    "$1" new --from-json - "$work/SALES.GRF" >/dev/null
}

# Runs a command once: "SECONDS MAX-RSS-KB" on standard output (the wall time to the
# microsecond, the memory from GNU time).
measure() {
  local start=$EPOCHREALTIME
  /usr/bin/time -f '%M' -o "$work/time" "$@" >/dev/null
  local end=$EPOCHREALTIME
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }') $(cat "$work/time")"
}

median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# side_by_side RUNS NAME...: runs each named command once to warm the cache, then RUNS
# rounds of all of them interleaved, so that all see the same machine; prints each one's
# median time and max RSS and leaves them in med[NAME] and rss[NAME].
declare -A med rss
side_by_side() {
  local runs=$1 c r t m
  shift
  declare -A times
  for c; do run "$c" >/dev/null; done
  for ((r = 0; r < runs; r++)); do
    for c; do
      read -r t m < <(run "$c")
      times[$c]+="$t "
      rss[$c]=$m
    done
  done
  for c; do
    med[$c]=$(echo "${times[$c]}" | median)
    printf '%-11s median %7.3f s   max RSS %8d KB\n' "$c" "${med[$c]}" "${rss[$c]}"
  done
}
