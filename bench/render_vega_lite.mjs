// The bar graph of bench/render.sh drawn by Vega-Lite: three sums by REGION, side by
// side, read from the CSV and rendered to SVG with vega's headless view.
//     node render_vega_lite.mjs SALES.CSV OUT.SVG   (vega and vega-lite on NODE_PATH)
import { readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { pathToFileURL } from "node:url";

// The Vega chart vega-lite compiles chart into: its result's one field beside the
// normalized Vega-Lite chart.
function vegaOf(chart, options) {
  const { normalized: _normalized, ...compiled } = vl.compile(chart, options);
  return Object.values(compiled)[0];
}

// The packages as installed in the folder NODE_PATH names.
const require = createRequire(process.env.NODE_PATH + "/");
const load = (name) => import(pathToFileURL(require.resolve(name)).href);
const vega = await load("vega");
const vl = await load("vega-lite");

const [csvPath, outPath] = process.argv.slice(2);
const values = vega.read(readFileSync(csvPath, "utf8"), { type: "csv", parse: "auto" });
const chart = {
  $schema: "https://vega.github.io/schema/vega-lite/v5.json",
  width: 800,
  height: 500,
  data: { values },
  transform: [{ fold: ["A", "B", "C"], as: ["series", "value"] }],
  mark: "bar",
  encoding: {
    x: { field: "REGION", type: "nominal" },
    xOffset: { field: "series", type: "nominal" },
    y: { aggregate: "sum", field: "value", type: "quantitative" },
    color: { field: "series", type: "nominal" },
  },
};
const view = new vega.View(vega.parse(vegaOf(chart)), { renderer: "none" });
writeFileSync(outPath, await view.toSVG());
