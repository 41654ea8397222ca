// The real app under Xvfb on the generated 100,000 x 20 workbook: an edit's dependent value (one input
// set in the grid -> its formula's new value in the grid), with the component's calculation and with
// ours (web-storage setting tovals.calculation = component or engine), each in a fresh app; LibreOffice's figure for
// the same edits is added by scripts/bench-calc-app. Prints JSON: {component, engine, editRows, editValues}.
import { parseArgs } from 'node:util';
import path from 'node:path';
import { startDriver, Session } from '../../tests/e2e/support/webdriver.mjs';

const { values } = parseArgs({ options: { file: { type: 'string' }, edits: { type: 'string', default: '9' } } });
const file = path.resolve(values.file);
const count = Number(values.edits);
// Rows spread over the sheet (0-based), each input set to a new whole number.
const editRows = Array.from({ length: count }, (_, i) => Math.floor(((i + 1) * 99_000) / (count + 1)) + 1);
const editValues = editRows.map((_, i) => 1000 + i);
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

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

async function appEdits(engine) {
  const driver = await startDriver();
  try {
    const session = await Session.create(driver);
    try {
      await session.setTimeouts({ script: 900_000 });
      const ready = `document.documentElement.dataset.tovalsGrid === 'ready' && !document.querySelector('.tovals-splash')`;
      await session.waitFor(ready, 120_000);
      // Each run names its calculation: ours is the default.
      await session.execute(`localStorage.setItem('tovals.calculation', '${engine ? 'engine' : 'component'}'); location.reload();`);
      await session.waitFor(engine ? `${ready} && !!window.__tovalsCalculation` : `${ready} && !!window.__tovals?.handle`, 120_000);
      await session.waitFor(`document.documentElement.dataset.tovalsEngine === 'ready'`, 120_000);
      return await runLong(session, `
        const [file, rows, values, engine] = args;
        const t = window.__tovals;
        if (!(await t.controller.doOpen(file))) throw new Error('the app did not open ' + file);
        if (engine) await window.__tovalsCalculation.whenSettled();
        const sheet = t.handle.univerAPI.getActiveWorkbook().getActiveSheet();
        // The grid's own first calculation after an open (if any) is let finish first, and every row
        // edited must be in the grid with its price and its formula's value.
        await new Promise((r) => setTimeout(r, 3000));
        const present = () => rows.every((row) => typeof sheet.getRange(row, 4).getRawValue() === 'number' && typeof sheet.getRange(row, 5).getRawValue() === 'number');
        const waitedFrom = performance.now();
        while (!present()) {
          if (performance.now() - waitedFrom > 300000) throw new Error('the edited rows never arrived in the grid: ' + JSON.stringify(rows.map((row) => [sheet.getRange(row, 3).getRawValue(), sheet.getRange(row, 4).getRawValue(), sheet.getRange(row, 5).getRawValue()])));
          await new Promise((r) => setTimeout(r, 200));
        }
        const times = [];
        for (let i = 0; i < rows.length; i++) {
          const row = rows[i];
          const want = values[i] * sheet.getRange(row, 4).getRawValue();
          const started = performance.now();
          sheet.getRange(row, 3).setValue(values[i]);
          while (Math.abs(sheet.getRange(row, 5).getRawValue() - want) > 1e-9 * Math.abs(want)) {
            if (performance.now() - started > 300000) throw new Error('no result for row ' + (row + 1));
            await new Promise((r) => setTimeout(r, 0));
          }
          times.push(performance.now() - started);
        }
        return times;`, [file, editRows, editValues, engine]);
    } finally {
      await session.close();
    }
  } finally {
    await driver.stop();
  }
}

const component = await appEdits(false);
const engine = await appEdits(true);
console.log(JSON.stringify({ component: median(component) / 1000, engine: median(engine) / 1000, all: { component, engine }, editRows, editValues }));
