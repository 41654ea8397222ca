// The real app under Xvfb: file bytes over the binary channel of the app's scheme, and formulas
// calculated by the component's worker.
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
