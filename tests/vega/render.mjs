// Compiles each Vega-Lite chart with vega-lite, renders it headless to SVG with
// vega's View, and prints, one JSON line per chart, the warnings and errors met
// and the values of every dataset of the view.
// Usage: node render.mjs CHART.json...; relative data URLs are read from the current
// directory, and CHART.json's picture is written to CHART.json.svg. When CHART.json.table
// exists, it holds the rows (a JSON array) bound to the dataset the chart names "table".
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import * as vega from 'vega';
import * as vl from 'vega-lite';

// The Vega chart vega-lite compiles chart into: its result's one field beside the
// normalized Vega-Lite chart.
function vegaOf(chart, options) {
  const { normalized: _normalized, ...compiled } = vl.compile(chart, options);
  return Object.values(compiled)[0];
}

for (const path of process.argv.slice(2)) {
  const problems = [];
  const logger = {
    level() { return this; },
    error(...m) { problems.push('error: ' + m.join(' ')); return this; },
    warn(...m) { problems.push('warning: ' + m.join(' ')); return this; },
    info() { return this; },
    debug() { return this; },
  };
  const result = { chart: path, problems, datasets: {}, svg_bytes: 0 };
  try {
    const chart = JSON.parse(readFileSync(path, 'utf8'));
    const compiled = vegaOf(chart, { logger });
    const loader = vega.loader({ baseURL: process.cwd() + '/', mode: 'file' });
    const view = new vega.View(vega.parse(compiled), { renderer: 'none', loader, logger });
    view.logLevel(vega.Warn);
    if (existsSync(path + '.table')) view.data('table', JSON.parse(readFileSync(path + '.table', 'utf8')));
    await view.runAsync();
    const svg = await view.toSVG();
    writeFileSync(path + '.svg', svg);
    result.svg_bytes = svg.length;
    for (const d of compiled.data || []) result.datasets[d.name] = view.data(d.name);
  } catch (e) {
    problems.push('error: ' + String((e && e.message) || e));
  }
  console.log(JSON.stringify(result));
}
