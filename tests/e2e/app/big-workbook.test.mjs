// The real app under Xvfb: file bytes over the binary channel of the app's scheme, and formulas
// calculated in a worker (ours by default, the component's when the setting asks for it).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { openApp, closeApp } from '../support/webdriver.mjs';

let driver;
let session;

before(async () => {
  ({ driver, session } = await openApp({ scriptTimeout: 120000 }));
});

after(async () => {
  await closeApp({ driver, session });
});

const sha = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

test('file bytes cross the binary channel unchanged, both ways, with the commands\' own errors', async () => {
  const dir = path.join(driver.home, 'bytes dir');
  fs.mkdirSync(dir, { recursive: true });
  // Every byte value, newlines and NULs included, and enough of it to matter.
  const source = Buffer.alloc(6 * 1024 * 1024);
  for (let i = 0; i < source.length; i++) source[i] = (i * 7919 + (i >> 10)) & 0xff;
  const input = path.join(dir, 'in ü.xlsx');
  const output = path.join(dir, 'out', 'written.xlsx');
  fs.writeFileSync(input, source);
  fs.writeFileSync(path.join(dir, 'keep.xlsx'), 'previous');

  const result = await session.run(`
    const [input, output, dir] = args;
    const t = window.__tovals;
    const started = performance.now();
    const bytes = await t.invoke('read_xlsx_file', { path: input });
    const readMs = performance.now() - started;
    const docx = await t.invoke('read_docx_file', { path: input });
    await t.invoke('write_xlsx_file', { path: output, contents: bytes });
    const failures = [];
    for (const [name, a] of [
      ['read_xlsx_file', { path: dir + '/missing.xlsx' }],
      ['read_xlsx_file', { path: dir }],
      ['read_xlsx_file', {}],
      ['write_xlsx_file', { path: dir + '/keep.xlsx/inside.xlsx', contents: new Uint8Array([1]) }],
    ]) {
      try { await t.invoke(name, a); failures.push(null); } catch (e) { failures.push(e); }
    }
    return { channel: window.__TOVALS_HOST__.byteChannel, isBytes: bytes instanceof Uint8Array,
             length: bytes.length, same: docx.length === bytes.length, readMs, failures };`, [input, output, dir]);

  assert.equal(result.channel, '/__bytes/');
  assert.equal(result.isBytes, true);
  assert.equal(result.length, source.length);
  assert.equal(result.same, true);
  assert.equal(sha(fs.readFileSync(output)), sha(source));
  assert.deepEqual(result.failures, [
    `could not read ${dir}/missing.xlsx: No such file or directory`,
    `could not read ${dir}: Is a directory`,
    'command read_xlsx_file: missing argument path',
    `could not create parent dir ${dir}/keep.xlsx: Not a directory`,
  ]);
  assert.equal(fs.readFileSync(path.join(dir, 'keep.xlsx'), 'utf8'), 'previous');
});

test('formulas are calculated with the worker: typed ones and those of an opened workbook', async () => {
  const result = await session.run(`
    const api = window.__tovals.handle.univerAPI;
    const sheet = api.getActiveWorkbook().getActiveSheet();
    sheet.getRange('A1').setValue(6);
    sheet.getRange('B1').setValue({ f: '=A1*7' });
    const until = async (read, want) => {
      for (let i = 0; i < 200; i++) {
        if (read() === want) return true;
        await new Promise((r) => setTimeout(r, 50));
      }
      return false;
    };
    const first = await until(() => sheet.getRange('B1').getValue(), 42);
    sheet.getRange('A1').setValue(10);
    const second = await until(() => sheet.getRange('B1').getValue(), 70);
    return { first, second, value: sheet.getRange('B1').getValue() };`);
  assert.deepEqual(result, { first: true, second: true, value: 70 });
});

test('a filled-down column from a file recalculates after an edit and is saved with every cell\'s own formula', async () => {
  await session.waitFor(`document.documentElement.dataset.tovalsEngine === 'ready'`, 60000);
  const ExcelJS = (await import('exceljs')).default;
  const ROWS = 3000;
  const dir = path.join(driver.home, 'filled');
  fs.mkdirSync(dir, { recursive: true });
  const input = path.join(dir, 'filled.xlsx');
  const output = path.join(dir, 'saved.xlsx');
  const book = new ExcelJS.Workbook();
  const sheet = book.addWorksheet('Data');
  for (let row = 1; row <= ROWS; row++) {
    sheet.getCell(`A${row}`).value = row;
    // Written as the file's shared formulas: the text once, the other cells pointing at it.
    sheet.getCell(`B${row}`).value = row === 1
      ? { formula: 'A1*2+$A$1', result: 3, shareType: 'shared', ref: `B1:B${ROWS}` }
      : { sharedFormula: 'B1', result: row * 2 + 1 };
  }
  await book.xlsx.writeFile(input);

  const result = await session.run(`
    const [input, output] = args;
    const t = window.__tovals;
    // The cells typed by the test before are thrown away: the unsaved-changes question gets Don't Save.
    const answering = setInterval(() => {
      [...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent === "Don't Save")?.click();
    }, 100);
    const opened = await t.controller.doOpen(input);
    clearInterval(answering);
    if (!opened) return { opened: false };
    const api = t.handle.univerAPI;
    const sheet = api.getActiveWorkbook().getActiveSheet();
    const until = async (ref, want) => {
      for (let i = 0; i < 400; i++) {
        if (sheet.getRange(ref).getValue() === want) return true;
        await new Promise((r) => setTimeout(r, 50));
      }
      return sheet.getRange(ref).getValue();
    };
    const shown = sheet.getRange('B2999').getFormula();
    sheet.getRange('A2999').setValue(10);
    const dependent = await until('B2999', 21);
    sheet.getRange('B5').setValue({ f: '=A5*3' });
    const edited = await until('B5', 15);
    sheet.getRange('A1').setValue(100);
    const absolute = await until('B2', 104);
    // The typed formula follows its own input from then on, and a value typed over a grouped cell is
    // no longer reached by its former input, while the next cell's still is.
    sheet.getRange('A5').setValue(20);
    const followed = await until('B5', 60);
    sheet.getRange('B7').setValue(7);
    sheet.getRange('A7').setValue(50);
    sheet.getRange('A8').setValue(60);
    const neighbour = await until('B8', 220);
    const overwritten = sheet.getRange('B7').getValue();
    const saved = await t.operations.saveWorkbookToPath(api, output, () => {});
    return { opened: true, shown, dependent, edited, absolute, followed, neighbour, overwritten, saved: saved.ok };`, [input, output]);
  assert.deepEqual(result, {
    opened: true, shown: '=A2999*2+$A$1', dependent: true, edited: true, absolute: true, followed: true, neighbour: true, overwritten: 7,
    saved: true,
  });

  const back = new ExcelJS.Workbook();
  await back.xlsx.readFile(output);
  const data = back.worksheets[0];
  const wrong = [];
  for (let row = 1; row <= ROWS; row++) {
    const want = row === 5 ? 'A5*3' : row === 7 ? undefined : `A${row}*2+$A$1`;
    const got = data.getCell(`B${row}`).formula;
    if (got !== want) wrong.push(`B${row}: ${got}`);
  }
  assert.deepEqual(wrong.slice(0, 5), []);
  assert.equal(data.getCell('B2999').result, 120);
});

test("the setting still selects the component's calculation", async () => {
  await session.execute(`localStorage.setItem('tovals.calculation', 'component'); location.reload();`);
  await session.waitFor(`document.documentElement.dataset.tovalsGrid === 'ready' && !!window.__tovals?.handle && !document.querySelector('.tovals-splash')`, 90000);
  const result = await session.run(`
    const api = window.__tovals.handle.univerAPI;
    const sheet = api.getActiveWorkbook().getActiveSheet();
    sheet.getRange('A1').setValue(4);
    sheet.getRange('B1').setValue({ f: '=A1*3' });
    for (let i = 0; i < 200 && sheet.getRange('B1').getValue() !== 12; i++) await new Promise((r) => setTimeout(r, 50));
    return { ours: window.__tovalsCalculation !== undefined, value: sheet.getRange('B1').getValue() };`);
  await session.execute(`localStorage.removeItem('tovals.calculation');`);
  assert.deepEqual(result, { ours: false, value: 12 });
});
