// The real app with our engine calculating: a date typed as a formula into a General cell shows as a
// date, and stays one in the saved file and after reopening it; days added to a typed date show a date.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { openAppCalculating, closeApp } from '../support/webdriver.mjs';
import { realClick } from '../support/grid-image.mjs';
import { xlsxPart } from '../support/zip-entries.mjs';

let driver;
let session;
const TITLE = 'ORVA Tovals';

before(async () => {
  ({ driver, session } = await openAppCalculating({ scriptTimeout: 120000 }));
});

after(async () => {
  await closeApp({ driver, session });
});

// Keys as the X server sends them (WebDriver's lose Shift under Xvfb).
function type(text) {
  execFileSync('xdotool', ['type', '--delay', '40', text]);
  execFileSync('xdotool', ['key', '--clearmodifiers', 'Return']);
}

test('=DATE typed into a General cell shows a date, saved and reopened; a typed date plus days shows a date', async () => {
  const canvas = await session.execute(`
    const rects = [...document.querySelectorAll('#spreadsheet-host canvas')].map((c) => c.getBoundingClientRect());
    const c = rects.sort((a, b) => b.width * b.height - a.width * a.height)[0];
    return { left: c.left, top: c.top };`);
  // A1, beside the row headers and under the column headers.
  realClick(TITLE, canvas.left + 46 + 40, canvas.top + 20 + 10);
  type('=DATE(2024,1,15)');
  // Enter moves down: a date typed into A2 and a formula adding days to it in A3.
  type('1/10/2024');
  type('=A2+7');
  await session.waitFor(`window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange('A3').getFormula() === '=A2+7'`, 20000);
  const dir = path.join(driver.home, 'dates');
  fs.mkdirSync(dir, { recursive: true });
  const output = path.join(dir, 'typed.xlsx');
  const shown = await session.run(`
    const [output] = args;
    const t = window.__tovals;
    await new Promise((r) => setTimeout(r, 0));
    await window.__tovalsCalculation.whenSettled();
    const range = () => t.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange('A1');
    const raw = () => t.handle.univerAPI.getActiveWorkbook().getActiveSheet().getSheet().getCellRaw(0, 0);
    const typed = [raw()?.v, range().getDisplayValue()];
    const added = t.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange('A3').getDisplayValue();
    const saved = await t.operations.saveWorkbookToPath(t.handle.univerAPI, output, () => {});
    // Open asks about the unsaved edit: the file just written holds it.
    const answering = setInterval(() => {
      [...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent === "Don't Save")?.click();
    }, 100);
    try {
      const opened = await t.controller.doOpen(output);
      await window.__tovalsCalculation.whenSettled();
      return { typed, added, saved: saved.ok, opened, reopened: range().getDisplayValue() };
    } finally {
      clearInterval(answering);
    }`, [output]);
  assert.deepEqual(shown, { typed: [45306, '1/15/2024'], added: '1/17/2024', saved: true, opened: true, reopened: '1/15/2024' });

  // The file holds the date format on the formula's cell.
  const file = fs.readFileSync(output);
  const sheet = xlsxPart(file, 'xl/worksheets/sheet1.xml');
  const styles = xlsxPart(file, 'xl/styles.xml');
  const cell = /<c r="A1"[^>]*?(?: s="(\d+)")?[^>]*>/.exec(sheet);
  assert.ok(cell?.[1], `A1 has a style: ${cell?.[0]}`);
  const xf = [...styles.match(/<cellXfs[^>]*>([\s\S]*?)<\/cellXfs>/)[1].matchAll(/<xf [^>]*numFmtId="(\d+)"/g)][Number(cell[1])][1];
  const custom = new RegExp(`<numFmt numFmtId="${xf}" formatCode="([^"]*)"`).exec(styles)?.[1];
  assert.ok(xf === '14' || custom === 'm/d/yyyy', `A1's number format: ${xf} ${custom ?? ''}`);
});

test('undo takes a result format away with the formula, and redo brings both back', async () => {
  const state = () => session.execute(`
    const sheet = window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet();
    const raw = sheet.getSheet().getCellRaw(0, 1);
    return { f: raw?.f ?? null, shown: sheet.getRange('B1').getDisplayValue(), pattern: sheet.getRange('B1').getCellStyleData()?.n?.pattern ?? null };`);
  const settled = () => session.run(`await new Promise((r) => setTimeout(r, 0)); await window.__tovalsCalculation.whenSettled();`);
  const canvas = await session.execute(`
    const rects = [...document.querySelectorAll('#spreadsheet-host canvas')].map((c) => c.getBoundingClientRect());
    const c = rects.sort((a, b) => b.width * b.height - a.width * a.height)[0];
    return { left: c.left, top: c.top };`);
  realClick(TITLE, canvas.left + 46 + 40, canvas.top + 20 + 10);
  execFileSync('xdotool', ['key', '--clearmodifiers', 'Right']);
  type('=TIME(9,30,0)');
  await session.waitFor(`window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange('B1').getFormula() === '=TIME(9,30,0)'`, 20000);
  await settled();
  assert.deepEqual(await state(), { f: '=TIME(9,30,0)', shown: '9:30 AM', pattern: 'h:mm AM/PM' });
  await session.run(`await window.__tovals.handle.univerAPI.executeCommand('univer.command.undo');`);
  await settled();
  assert.deepEqual(await state(), { f: null, shown: '', pattern: null });
  await session.run(`await window.__tovals.handle.univerAPI.executeCommand('univer.command.redo');`);
  await settled();
  assert.deepEqual(await state(), { f: '=TIME(9,30,0)', shown: '9:30 AM', pattern: 'h:mm AM/PM' });
});
