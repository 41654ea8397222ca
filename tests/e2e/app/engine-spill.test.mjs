// The real app with our engine calculating: a range formula typed into a cell spills, the saved .xlsx
// holds the spilled values in the cells (as LibreOffice reads them, and the package check passes), and
// reopened it spills again from the anchor, which resizes without leaving constants behind; the
// component, calculating itself, spills the saved anchor too.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { OOXML_CHECKER, openAppCalculating, closeApp } from '../support/webdriver.mjs';
import { captureWindow, realClick } from '../support/grid-image.mjs';
import { zipEntries } from '../support/zip-entries.mjs';

const TITLE = 'ORVA Tovals';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let driver;
let session;
let saved;  // the file the first test writes

before(async () => {
  ({ driver, session } = await openAppCalculating({ scriptTimeout: 120000 }));
});

after(async () => {
  await closeApp({ driver, session });
});

// Column C of the active sheet as the grid shows it, and whether C2:C3 hold values of their own.
const READ = `
  const calc = window.__tovalsCalculation;
  await new Promise((r) => setTimeout(r, 0));
  if (calc) await calc.whenSettled();
  const sheet = window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet();
  const raw = sheet.getSheet();
  return {
    shown: ['C1', 'C2', 'C3', 'C4'].map((ref) => sheet.getRange(ref).getValue() ?? null),
    formula: sheet.getRange('C1').getFormula(),
    constants: [1, 2, 3].map((row) => raw.getCellRaw(row, 2)?.v ?? null),
  };`;

// Opening another file over a changed workbook asks first: its changes are not kept.
async function dismissUnsaved() {
  await sleep(500);
  const dontSave = await session.execute(`
    const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === "Don't Save" && b.offsetParent !== null);
    if (!button) return null;
    const rect = button.getBoundingClientRect();
    return { x: rect.x + rect.width / 2, y: rect.y + rect.height / 2 };`);
  if (dontSave) realClick(TITLE, dontSave.x, dontSave.y);
}

async function until(script, expected, what) {
  let last;
  for (let i = 0; i < 80; i++) {
    last = await session.run(script);
    if (JSON.stringify(last) === JSON.stringify(expected)) return;
    await sleep(250);
  }
  assert.deepEqual(last, expected, what);
}

test('a typed range spills, is saved into the cells, and spills again when reopened', async () => {
  const folder = path.join(driver.home, 'spill');
  fs.mkdirSync(folder, { recursive: true });
  saved = path.join(folder, 'spilled.xlsx');

  await session.run(`
    const sheet = window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet();
    sheet.getRange('A1').setValue(1);
    sheet.getRange('A2').setValue(2);
    sheet.getRange('A3').setValue(3);`);
  // Typed as a user types it: the keys reach the grid through the X server.
  realClick(TITLE, 400, 400);
  await sleep(300);
  await session.run(`window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange('C1').activate();`);
  await sleep(200);
  execFileSync('xdotool', ['type', '--delay', '40', '=A1:A3*2']);
  execFileSync('xdotool', ['key', 'Return']);
  const spilled = { shown: [2, 4, 6, null], formula: '=A1:A3*2', constants: [null, null, null] };
  await until(READ, spilled, 'the typed range spills over C1:C3');
  fs.mkdirSync('test-results', { recursive: true });
  fs.writeFileSync(path.join('test-results', 'app-engine-spill.png'), captureWindow(TITLE));

  const written = await session.run(`return window.__tovals.operations.saveWorkbookToPath(window.__tovals.handle.univerAPI, args[0], () => {});`, [saved]);
  assert.deepEqual(written, { ok: true, path: saved });

  // The file: the anchor an array formula over its spill range marked dynamic, the cells plain values.
  const entries = zipEntries(fs.readFileSync(saved));
  const sheetXml = entries.get('xl/worksheets/sheet1.xml').toString('utf8');
  assert.match(sheetXml, /<c r="C1" cm="1"><f t="array" ref="C1:C3">A1:A3\*2<\/f><v>2<\/v><\/c>/);
  assert.match(sheetXml, /<c r="C2"><v>4<\/v><\/c>/);
  assert.match(sheetXml, /<c r="C3"><v>6<\/v><\/c>/);
  assert.ok(entries.has('xl/metadata.xml'));
  if (OOXML_CHECKER) execFileSync('python3', [OOXML_CHECKER, '--quiet', saved], { stdio: 'pipe' });

  // LibreOffice reads the values where they are.
  execFileSync('soffice', ['--headless', `-env:UserInstallation=file://${path.join(driver.home, 'lo-profile')}`,
    '--convert-to', 'csv', '--outdir', path.join(folder, 'check'), saved], { cwd: folder, stdio: 'pipe', timeout: 180_000 });
  const csv = fs.readFileSync(path.join(folder, 'check', 'spilled.csv'), 'utf8').trim().split(/\r?\n/);
  assert.deepEqual(csv.slice(0, 3), ['1,,2', '2,,4', '3,,6']);

  // Reopened: the same values, spilled from the anchor rather than typed into the cells...
  // A mark in the window's workbook after the save tells the reopened one from it.
  await session.run(`window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange('H1').setValue('before');`);
  await session.execute(`void window.__tovals.controller.doOpen(arguments[0]);`, [saved]);
  await dismissUnsaved();
  await session.waitFor(`(() => { const book = window.__tovals.handle.univerAPI.getActiveWorkbook();
    return !!book && book.getActiveSheet().getRange('C1').getFormula() === '=A1:A3*2' && book.getActiveSheet().getRange('H1').getValue() == null; })()`, 60000);
  await until(READ, spilled, 'the reopened file spills again');
  // ... so that the anchor edited resizes the spill and leaves nothing behind.
  await session.run(`window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange('C1').setValue({ f: '=A1:A2*2' });`);
  await until(READ, { shown: [2, 4, null, null], formula: '=A1:A2*2', constants: [null, null, null] }, 'the edited anchor shrinks its spill');
  // A row inserted above moves the spill; saved again, the file has it where it now is.
  await session.run(`window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().insertRows(0, 1);`);
  // (C2 is the anchor now: its value is its own.)
  await until(READ, { shown: [null, 2, 4, null], formula: '', constants: [2, null, null] }, 'the spill moves down a row');
  const moved = path.join(folder, 'moved.xlsx');
  assert.deepEqual(await session.run(`return window.__tovals.operations.saveWorkbookToPath(window.__tovals.handle.univerAPI, args[0], () => {});`, [moved]),
    { ok: true, path: moved });
  const movedXml = zipEntries(fs.readFileSync(moved)).get('xl/worksheets/sheet1.xml').toString('utf8');
  assert.match(movedXml, /<c r="C2" cm="1"><f t="array" ref="C2:C3">A2:A3\*2<\/f><v>2<\/v><\/c>/);
  assert.match(movedXml, /<c r="C3"><v>4<\/v><\/c>/);
  assert.doesNotMatch(movedXml, /<c r="C[14]"/);
});

// The component's worker, which treats every formula as a dynamic array, must not write its answer over ours.
test("a legacy file's plain range formula stays intersected", async () => {
  const ExcelJS = (await import('exceljs')).default;
  const file = path.join(driver.home, 'spill', 'legacy.xlsx');
  const book = new ExcelJS.Workbook();
  const sheet = book.addWorksheet('Old');
  [1, 2, 3].forEach((n, i) => { sheet.getCell(`A${i + 1}`).value = n; });
  sheet.getCell('C2').value = { formula: 'A1:A3*2', result: 4 };
  await book.xlsx.writeFile(file);
  await session.execute(`void window.__tovals.controller.doOpen(arguments[0]);`, [file]);
  await dismissUnsaved();
  await session.waitFor(`window.__tovals.handle.univerAPI.getActiveWorkbook()?.getActiveSheet().getSheetName() === 'Old'`, 60000);
  const column = `
    const calc = window.__tovalsCalculation;
    await new Promise((r) => setTimeout(r, 0));
    await calc.whenSettled();
    const sheet = window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet();
    return ['C1', 'C2', 'C3', 'C4', 'C5'].map((ref) => sheet.getRange(ref).getValue() ?? null);`;
  // A1 edited so that the engine computes C2 itself.
  await session.run(`window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange('A1').setValue(5);`);
  await until(column, [null, 4, null, null, null], 'C2 reads its own row of A1:A3');
  await session.run(`window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange('A2').setValue(8);`);
  await until(column, [null, 16, null, null, null], 'and follows it');
});

test('with the component calculating, the saved spill opens as a spill too', async () => {
  assert.ok(saved, 'the first test saved the file');
  await session.execute(`localStorage.setItem('tovals.calculation', 'component'); location.reload();`);
  await session.waitFor(`document.documentElement.dataset.tovalsGrid === 'ready' && !window.__tovalsCalculation && !document.querySelector('.tovals-splash')`, 90000);
  await session.waitFor(`document.documentElement.dataset.tovalsEngine === 'ready'`, 60000);
  await session.execute(`void window.__tovals.controller.doOpen(arguments[0]);`, [saved]);
  await dismissUnsaved();
  await until(READ, { shown: [2, 4, 6, null], formula: '=A1:A3*2', constants: [null, null, null] }, 'the component spills the anchor again');
});
