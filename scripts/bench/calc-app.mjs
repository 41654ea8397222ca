// The real app under Xvfb on one generated workbook: an edit's dependent value (one input set in the
// grid -> its formula's new value in the grid, then the next frame drawn), with the component's
// calculation and with ours (web-storage setting tovals.calculation), each in a fresh app, and what
// each holds in memory. Edits come at a person's pace: each waits for the grid to be idle, as one typed
// value does. LibreOffice's figures for the same edits are added by scripts/bench-calc-app.
// Prints JSON: {engine, component} each {value, drawn, all, webProcessBytes}, engineMemory, editRows, editValues.
import { parseArgs } from 'node:util';
import fs from 'node:fs';
import path from 'node:path';
import { startDriver, Session } from '../../tests/e2e/support/webdriver.mjs';

const { values } = parseArgs({
  options: {
    file: { type: 'string' },
    rows: { type: 'string' },
    edits: { type: 'string', default: '9' },
    modes: { type: 'string', default: 'component,engine' },
  },
});
const file = path.resolve(values.file);
const count = Number(values.edits);
const rowCount = Number(values.rows);
// Rows spread over the sheet (0-based), each input set to a new whole number.
const editRows = Array.from({ length: count }, (_, i) => Math.floor(((i + 1) * (rowCount - 2)) / (count + 1)) + 1);
const editValues = editRows.map((_, i) => 1000 + i);
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

// The resident memory of the app's web processes (the page, its workers), summed over the driver's
// process tree.
function webProcessBytes(rootPid) {
  const children = new Map();
  const names = new Map();
  const rss = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const status = fs.readFileSync(`/proc/${entry}/status`, 'utf8');
      const pid = Number(entry);
      const parent = Number(/^PPid:\s+(\d+)/m.exec(status)?.[1]);
      names.set(pid, /^Name:\s+(.*)$/m.exec(status)?.[1] ?? '');
      rss.set(pid, Number(/^VmRSS:\s+(\d+)/m.exec(status)?.[1] ?? 0) * 1024);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(pid);
    } catch {
      // gone meanwhile
    }
  }
  let total = 0;
  const walk = (pid) => {
    if (names.get(pid)?.startsWith('WebKitWebProces')) total += rss.get(pid) ?? 0;
    for (const child of children.get(pid) ?? []) walk(child);
  };
  walk(rootPid);
  return total;
}

// One WebDriver call may take at most 120 s; a large open takes longer: poll for the answer.
async function runLong(session, body, args = []) {
  await session.execute(`
    const args = arguments;
    window.__benchDone = undefined;
    (async () => { ${body} })().then((value) => { window.__benchDone = { ok: true, value }; },
      (e) => { window.__benchDone = { ok: false, error: String(e && e.message !== undefined ? e.message : e) }; });
    return true;`, args);
  const end = Date.now() + 1_800_000;
  while (Date.now() < end) {
    let done;
    try {
      done = await session.execute('return window.__benchDone;');
    } catch (error) {
      if (error.name !== 'TimeoutError') throw error;
    }
    if (done) {
      if (!done.ok) throw new Error(done.error);
      return done.value;
    }
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error('no answer from the page within 30 minutes');
}

async function appEdits(mode) {
  const driver = await startDriver();
  try {
    const session = await Session.create(driver);
    try {
      await session.setTimeouts({ script: 900_000 });
      const ready = `document.documentElement.dataset.tovalsGrid === 'ready' && !document.querySelector('.tovals-splash')`;
      await session.waitFor(ready, 120_000);
      await session.execute(`localStorage.setItem('tovals.calculation', arguments[0]); setTimeout(() => location.reload(), 0);`, [mode]);
      // The page goes away meanwhile: a question asked as it unloads is asked again.
      await new Promise((r) => setTimeout(r, 1000));
      await session.waitFor(mode === 'engine' ? `${ready} && !!window.__tovalsCalculation` : ready, 120_000);
      await session.waitFor(`document.documentElement.dataset.tovalsEngine === 'ready'`, 120_000);
      const measured = await runLong(session, `
        const [file, rows, values, engine] = args;
        const t = window.__tovals;
        if (!(await t.controller.doOpen(file))) throw new Error('the app did not open ' + file);
        if (engine) await window.__tovalsCalculation.whenSettled();
        const api = t.handle.univerAPI;
        const sheet = api.getActiveWorkbook().getActiveSheet();
        // The grid's own first calculation after an open (if any) is let finish first, and every row
        // edited must be in the grid with its price and its formula's value.
        await new Promise((r) => setTimeout(r, 3000));
        const present = () => rows.every((row) => typeof sheet.getRange(row, 4).getRawValue() === 'number' && typeof sheet.getRange(row, 5).getRawValue() === 'number');
        const waitedFrom = performance.now();
        while (!present()) {
          if (performance.now() - waitedFrom > 300000) throw new Error('the edited rows never arrived in the grid');
          await new Promise((r) => setTimeout(r, 200));
        }
        const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
        const value = [];
        const drawn = [];
        for (let i = 0; i < rows.length; i++) {
          const row = rows[i];
          // A person's pace: the grid idle before the next value is typed.
          await new Promise((r) => setTimeout(r, 400));
          await frame();
          const want = values[i] * sheet.getRange(row, 4).getRawValue();
          // The moment the result arrives: the command that writes it, not a polling timer (a timer
          // chain is clamped to 4 ms steps).
          const arrived = () => Math.abs(sheet.getRange(row, 5).getRawValue() - want) <= 1e-9 * Math.abs(want);
          let seen = 0;
          const result = new Promise((resolve, reject) => {
            const timer = setTimeout(() => reject(new Error('no result for row ' + (row + 1))), 300000);
            const listener = api.addEvent(api.Event.CommandExecuted, () => {
              if (seen || !arrived()) return;
              seen = performance.now();
              clearTimeout(timer);
              queueMicrotask(() => listener.dispose());
              resolve();
            });
          });
          const started = performance.now();
          sheet.getRange(row, 3).setValue(values[i]);
          if (!seen && arrived()) seen = performance.now();
          await (seen ? Promise.resolve() : result);
          value.push(seen - started);
          await frame();
          drawn.push(performance.now() - started);
        }
        const memory = engine ? await window.__tovalsCalculation.memory() : null;
        return { value, drawn, memory };`, [file, editRows, editValues, mode === 'engine']);
      return { ...measured, webProcessBytes: webProcessBytes(driver.proc.pid) };
    } finally {
      await session.close();
    }
  } finally {
    await driver.stop();
  }
}

const out = { editRows, editValues };
for (const mode of values.modes.split(',')) {
  const figures = await appEdits(mode);
  out[mode] = { value: median(figures.value) / 1000, drawn: median(figures.drawn) / 1000, all: figures.value, webProcessBytes: figures.webProcessBytes };
  if (figures.memory) out.engineMemory = figures.memory;
}
console.log(JSON.stringify(out));
