// Compiles a Vega-Lite specification with vega-lite, renders it headless to SVG with
// vega's View, and prints the values of every dataset of the view as JSON. Any warning or
// error of the compiler, the parser or the view fails the run (exit 1).
// Usage: node render.mjs SPEC.json [SVG_OUT]; relative data URLs are read from the
// current directory.
import { readFileSync, writeFileSync } from 'node:fs';
import * as vega from 'vega';
import * as vl from 'vega-lite';

const problems = [];
const logger = {
  level() { return this; },
  error(...m) { problems.push('error: ' + m.join(' ')); return this; },
  warn(...m) { problems.push('warning: ' + m.join(' ')); return this; },
  info() { return this; },
  debug() { return this; },
};

try {
  const spec = JSON.parse(readFileSync(process.argv[2], 'utf8'));
  const compiled = vl.compile(spec, { logger }).spec;
  const loader = vega.loader({ baseURL: process.cwd() + '/', mode: 'file' });
  const view = new vega.View(vega.parse(compiled), { renderer: 'none', loader, logger });
  view.logLevel(vega.Warn);
  await view.runAsync();
  const svg = await view.toSVG();
  if (process.argv[3]) writeFileSync(process.argv[3], svg);
  const datasets = {};
  for (const d of compiled.data || []) datasets[d.name] = view.data(d.name);
  if (problems.length) {
    console.error(problems.join('\n'));
    process.exit(1);
  }
  console.log(JSON.stringify({ svg_bytes: svg.length, datasets }));
} catch (e) {
  console.error(String(e && e.stack || e));
  process.exit(1);
}
