#!/usr/bin/env bash
# What drawing costs: `grf render` of a bar graph with three sums by a text column over
# 1,000,000 rows of CSV (the table of bench/data.sh), as SVG and as PNG, timed side by side
# in one run against `grf data` of the same numbers and against Vega-Lite drawing the same
# chart from the same CSV to SVG (vega and vega-lite from npm, installed into a temporary
# folder; skipped when node or npm is missing); then the peak memory of `grf render` on
# 10,000,000 generated rows streamed through --data -. Prints the medians, the ratios and
# the peak memory (max RSS); fails when grf render is not 10 times faster than Vega-Lite,
# when drawing adds 10% or more to grf data's time, or when the stream needs 32 MB or more.
# Not part of the test suite; run it by hand on a built tree (GNU time is needed):
#
#     bench/render.sh [PATH-TO-GRF] [ROWS]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
grf=${1:-$root/build/grf}
rows=${2:-1000000}
stream_rows=${STREAM_ROWS:-10000000}
runs=${RUNS:-5}
memory_limit_kb=32768

# shellcheck source=bench/lib.sh
. "$root/bench/lib.sh"
sales_bench "$grf" "$rows"

have_vega=
if command -v node >/dev/null && command -v npm >/dev/null; then
  echo "installing vega and vega-lite from npm into $work/npm ..."
  if (cd "$work" && mkdir npm && cd npm &&
    npm install --no-audit --no-fund --silent vega vega-lite >"$work/npm.log" 2>&1); then
    have_vega=1
  else
    echo "npm install failed (see below): the Vega-Lite line is skipped"
    tail -n 5 "$work/npm.log"
  fi
else
  echo "node or npm missing: the Vega-Lite line is skipped"
fi

commands=(render_svg render_png data)
[ -n "$have_vega" ] && commands+=(vega_lite)
run() {
  case "$1" in
    render_svg) measure "$grf" render "$work/SALES.GRF" --data "$work/sales.csv" -o "$work/o.svg" ;;
    render_png) measure "$grf" render "$work/SALES.GRF" --data "$work/sales.csv" -o "$work/o.png" ;;
    data) measure "$grf" data "$work/SALES.GRF" --data "$work/sales.csv" ;;
    vega_lite) NODE_PATH="$work/npm/node_modules" measure node "$root/bench/render_vega_lite.mjs" \
      "$work/sales.csv" "$work/vega.svg" ;;
  esac
}
side_by_side "$runs" "${commands[@]}"

sales_csv "$stream_rows" |
  /usr/bin/time -f '%e %M' -o "$work/stream" \
    "$grf" render "$work/SALES.GRF" --data - -o "$work/stream.svg" >/dev/null
read -r stream_s stream_kb <"$work/stream"
echo "stream of $stream_rows rows through --data -: grf render max RSS $stream_kb KB" \
  "($stream_s s, fed by awk)"

awk -v s="${med[render_svg]}" -v p="${med[render_png]}" -v d="${med[data]}" \
  -v v="${med[vega_lite]:-}" -v kb="$stream_kb" -v kb_limit="$memory_limit_kb" 'BEGIN {
  failed = 0
  if (v != "") {
    printf "ratio Vega-Lite / grf render svg: %6.1f (at least 10)\n", v / s
    printf "ratio Vega-Lite / grf render png: %6.1f (at least 10)\n", v / p
    failed = failed || v / s < 10 || v / p < 10
  }
  printf "grf render svg / grf data:        %6.3f (under 1.10)\n", s / d
  printf "grf render png / grf data:        %6.3f\n", p / d
  printf "peak memory on the stream:        %d KB (limit %d KB)\n", kb, kb_limit
  exit (failed || s / d >= 1.10 || kb >= kb_limit)
}'
