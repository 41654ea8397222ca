#!/usr/bin/env node
// Opens workbooks in the real app once with the component's calculation and once with ours, and prints
// every formula cell whose shown value differs. The component shows a file's stored values at open, so
// its side is read twice: as opened, and after it recalculated everything.
//   xvfb-run -a -s "-screen 0 1600x1000x24" node scripts/compare-calculation.mjs [file.xlsx ...]
// Without files: every workbook of /work/shared/corpus/xlsx holding a formula. --json writes the cells.
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { openApp, closeApp } from '../tests/e2e/support/webdriver.mjs';

const CORPUS = '/work/shared/corpus/xlsx';
const args = process.argv.slice(2);
const jsonOut = args.includes('--json') ? args[args.indexOf('--json') + 1] : null;
const named = args.filter((arg, i) => !arg.startsWith('--') && args[i - 1] !== '--json');

function hasFormula(file) {
  try {
    const xml = execFileSync('unzip', ['-p', file, 'xl/worksheets/*'], { maxBuffer: 1 << 28, stdio: ['ignore', 'pipe', 'ignore'] }).toString();
    return /<(\w+:)?f[\s>/]/.test(xml);
  } catch {
    return false;
  }
}

const files = named.length > 0 ? named.map((f) => path.resolve(f)) : fs.readdirSync(CORPUS).filter((f) => f.endsWith('.xlsx')).map((f) => path.join(CORPUS, f)).filter(hasFormula);

// Every formula cell of every sheet: its formula, value and shown text.
const READ_CELLS = `
  const api = window.__tovals.handle.univerAPI;
  const wb = api.getActiveWorkbook();
  const out = [];
  for (const sheet of wb.getSheets()) {
    const data = sheet.getSheet().getCellMatrix();
    data.forValue((row, column, cell) => {
      if (!cell || !(cell.f || cell.si)) return;
      const range = sheet.getRange(row, column);
      let shown = null;
      try { shown = range.getDisplayValue(); } catch (e) { shown = '(display failed: ' + e.message + ')'; }
      out.push({ sheet: sheet.getSheetName(), row, column, f: range.getFormula(), v: cell.v ?? null, shown });
    });
  }
  return out;`;

async function startMode(mode) {
  const app = await openApp({ scriptTimeout: 300000 });
  await app.session.execute(`localStorage.setItem('tovals.calculation', ${JSON.stringify(mode)}); location.reload();`);
  await app.session.waitFor(`document.documentElement.dataset.tovalsGrid === 'ready' && !document.querySelector('.tovals-splash')`, 90000);
  return app;
}

async function readMode(app, mode, file) {
  return app.session.run(`
    const [file, mode] = args;
    const t = window.__tovals;
    const opened = await t.controller.doOpen(file);
    if (!opened) return { error: 'not opened' };
    await new Promise((r) => setTimeout(r, 300));
    const calc = window.__tovalsCalculation;
    if (calc) await calc.whenSettled();
    const read = async () => { ${READ_CELLS} };
    const first = await read();
    let again = null;
    if (mode === 'component') {
      const formula = t.handle.univerAPI.getFormula();
      const applied = formula.onCalculationResultApplied(60000).catch(() => null);
      formula.executeCalculation();
      await applied;
      await new Promise((r) => setTimeout(r, 500));
      again = await read();
    }
    return { first, again };`, [file, mode]);
}

const key = (cell) => `${cell.sheet}!${cell.row},${cell.column}`;
const address = (cell) => {
  let n = cell.column + 1;
  let letters = '';
  while (n > 0) {
    letters = String.fromCharCode(65 + ((n - 1) % 26)) + letters;
    n = Math.floor((n - 1) / 26);
  }
  return `${cell.sheet}!${letters}${cell.row + 1}`;
};

const results = {};
for (const mode of ['component', 'engine']) {
  const app = await startMode(mode);
  try {
    for (const file of files) {
      const started = Date.now();
      try {
        results[file] ??= {};
        results[file][mode] = await readMode(app, mode, file);
      } catch (error) {
        results[file] ??= {};
        results[file][mode] = { error: String(error.message ?? error) };
      }
      process.stderr.write(`${mode} ${path.basename(file)} ${Date.now() - started} ms\n`);
    }
  } finally {
    await closeApp(app);
  }
}

let differing = 0;
for (const file of files) {
  const { component, engine } = results[file];
  console.log(`\n== ${path.basename(file)}`);
  if (component.error || engine.error) {
    console.log(`  error: component ${component.error ?? 'ok'}, engine ${engine.error ?? 'ok'}`);
    continue;
  }
  const ours = new Map(engine.first.map((cell) => [key(cell), cell]));
  const recalculated = new Map((component.again ?? []).map((cell) => [key(cell), cell]));
  let count = 0;
  for (const cell of component.first) {
    const mine = ours.get(key(cell));
    const theirs = recalculated.get(key(cell));
    if (mine && mine.shown === cell.shown && (!theirs || theirs.shown === cell.shown)) continue;
    count += 1;
    if (count <= 40) {
      console.log(`  ${address(cell)} ${cell.f}: stored ${JSON.stringify(cell.shown)}, component ${JSON.stringify(theirs?.shown)}, ours ${JSON.stringify(mine?.shown)}`);
    }
  }
  const theirsAtOpen = new Set(component.first.map(key));
  for (const cell of engine.first) if (!theirsAtOpen.has(key(cell))) console.log(`  only ours: ${address(cell)} ${cell.f}`);
  console.log(`  ${component.first.length} formula cells, ${count} differ`);
  differing += count;
}
if (jsonOut) fs.writeFileSync(jsonOut, JSON.stringify(results, null, 1));
console.log(`\n${files.length} workbooks, ${differing} formula cells differ`);
