// The column-store database's time for the bench's grouped sums, measured in its own
// process from the query's start to its result: one warm-up run, then RUNS runs, and the
// median printed in seconds. Run by bench/data.sh with NODE_PATH set to the folder where
// npm installed @duckdb/node-api:
//
//     node bench/duckdb_sums.mjs CSV THREADS RUNS
import { createRequire } from 'node:module';
import path from 'node:path';

const require = createRequire(path.join(process.env.NODE_PATH || '.', 'index.js'));
const { DuckDBInstance } = require('@duckdb/node-api');

const [csv, threads, runs] = process.argv.slice(2);
const instance = await DuckDBInstance.create(':memory:', { threads: String(threads) });
const connection = await instance.connect();
const query = `SELECT REGION, SUM(A), SUM(B), SUM(C) FROM read_csv('${csv.replace(/'/g, "''")}') GROUP BY REGION`;
const times = [];
for (let i = 0; i <= Number(runs); i++) {
  const start = process.hrtime.bigint();
  const reader = await connection.runAndReadAll(query);
  reader.getRows();
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  if (i > 0) times.push(seconds);
}
times.sort((a, b) => a - b);
console.log(times[Math.floor((times.length - 1) / 2)].toFixed(6));
