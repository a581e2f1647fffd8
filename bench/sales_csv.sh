# The benchmarks' table, for scripts to source: sales_csv ROWS writes a CSV of REGION (10
# names), MONTH (1..12) and three numbers A, B, C with two decimals, from a fixed seed.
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
