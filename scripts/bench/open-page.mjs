// The XLSX open path in the page, end to end: the workbook's bytes -> the engine worker (wasm) -> the
// snapshot object, timed inside Chromium on the built page (build/ui).
//   node scripts/bench/open-page.mjs --file bench.xlsx [--runs 3] [--limit 600] [--ui build/ui]
// Prints the median and each run; "not available" (exit 0) while the engine cannot import yet or a run
// takes longer than --limit seconds.
import { existsSync } from 'node:fs';
import path from 'node:path';
import { REPO_ROOT, launchChromium, serveBuiltPage } from '../../tests/e2e/support/built-page.mjs';

const repoRoot = REPO_ROOT;

function parseArgs(argv) {
  const args = { runs: '3', limit: '600', ui: path.join(repoRoot, 'build/ui') };
  for (let i = 0; i < argv.length; i += 2) {
    const key = argv[i]?.replace(/^--/, '');
    if (!key || argv[i + 1] === undefined) throw new Error(`expected --option value, got ${argv[i]}`);
    args[key] = argv[i + 1];
  }
  if (!args.file) throw new Error('--file bench.xlsx is required');
  const runs = Number(args.runs);
  if (!Number.isInteger(runs) || runs < 1) throw new Error('--runs takes a positive whole number');
  const limit = Number(args.limit);
  if (!(limit > 0)) throw new Error('--limit takes a number of seconds');
  return { file: path.resolve(args.file), ui: path.resolve(args.ui), runs, limit };
}

// The built page, plus the benchmark file at /bench.xlsx.
function serve(root, benchFile) {
  return serveBuiltPage(root, { '/bench.xlsx': benchFile });
}

// Runs inside the page. Only the engine call and the parse are timed; the fetch is not.
async function openInPage() {
  const bytes = new Uint8Array(await (await fetch('/bench.xlsx')).arrayBuffer());
  try {
    const t0 = performance.now();
    const json = await window.__tovals.engine.callEngine('importXlsx', [bytes, 'bench.xlsx'], 'envelope');
    const t1 = performance.now();
    const snapshot = JSON.parse(json);
    const t2 = performance.now();
    let cells = 0;
    for (const sheet of Object.values(snapshot.sheets ?? {})) {
      for (const row of Object.values(sheet.cellData ?? {})) cells += Object.keys(row).length;
    }
    return { ok: true, total: (t2 - t0) / 1000, engine: (t1 - t0) / 1000, parse: (t2 - t1) / 1000, cells };
  } catch (error) {
    return { ok: false, error: error instanceof Error ? error.message : String(error) };
  }
}

// The page keeps working after a stop; the browser is closed right after.
function withinLimit(promise, seconds) {
  let timer;
  const stop = new Promise((resolve) => {
    timer = setTimeout(() => resolve({ ok: false, error: `stopped after ${seconds} s (--limit)` }), seconds * 1000);
  });
  return Promise.race([promise, stop]).finally(() => clearTimeout(timer));
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  if (!existsSync(path.join(args.ui, 'index.html'))) {
    throw new Error(`${args.ui} has no index.html: build the UI first`);
  }
  if (!existsSync(args.file)) throw new Error(`no file ${args.file}`);
  const server = await serve(args.ui, args.file);
  const browser = await launchChromium();
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
    const engineSettled = () => ['ready', 'failed'].includes(document.documentElement.dataset.tovalsEngine);
    await page.waitForFunction(engineSettled, null, { timeout: 120_000 });
    const engineState = await page.evaluate(() => document.documentElement.dataset.tovalsEngine);
    if (engineState !== 'ready') {
      console.log('page open (bytes -> snapshot object): not available: the engine did not start in the page');
      return;
    }
    const runs = [];
    for (let i = 0; i < args.runs; i++) {
      const run = await withinLimit(page.evaluate(openInPage), args.limit);
      if (!run.ok) {
        console.log(`page open (bytes -> snapshot object): not available: ${run.error}`);
        return;
      }
      runs.push(run);
      console.error(`  page open run ${i + 1}/${args.runs}: ${run.total.toFixed(3)} s`);
    }
    const fmt = (key) => median(runs.map((run) => run[key])).toFixed(3);
    console.log(
      `page open (bytes -> snapshot object, engine in a worker): median ${fmt('total')} s ` +
        `(engine call ${fmt('engine')} s, JSON.parse ${fmt('parse')} s) over ${runs.length} run(s), ` +
        `${runs.at(-1).cells} cells; runs: ${runs.map((run) => run.total.toFixed(3)).join(', ')} s`,
    );
  } finally {
    await browser.close();
    await new Promise((resolve) => server.close(resolve));
  }
}

main().catch((error) => {
  console.error(`open-page: ${error instanceof Error ? error.message : String(error)}`);
  process.exit(1);
});
