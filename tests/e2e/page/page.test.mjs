// Smoke test of the built page in Chromium, with no command bridge (as in a plain browser).
// Run after the UI build: node --test tests/e2e/page/
import assert from 'node:assert/strict';
import os from 'node:os';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { UI_DIR, launchChromium, serveBuiltPage } from '../support/built-page.mjs';

const uiDir = UI_DIR;
const engineBuilt = existsSync(path.join(uiDir, 'engine/tovals-engine.js'));

let server;
let browser;
let page;
const pageErrors = [];
const warnings = [];

before(async () => {
  assert.ok(existsSync(path.join(uiDir, 'index.html')), 'build/ui is missing: build the UI first');
  server = await serveBuiltPage(uiDir);
  browser = await launchChromium();
  page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  page.on('pageerror', (error) => pageErrors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'warning' || message.type() === 'error') warnings.push(message.text());
  });
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
  await page.waitForSelector('html[data-tovals-grid="ready"]', { timeout: 60_000 });
});

after(async () => {
  await browser?.close();
  await new Promise((resolve) => (server ? server.close(resolve) : resolve()));
});

test('the title is the product name', async () => {
  assert.equal(await page.title(), 'ORVA Tovals');
});

test('a fresh start shows one sheet "Sheet1" with the first columns and rows pre-sized', async () => {
  const grid = await page.evaluate(() => {
    const sheet = window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet();
    return {
      sheets: window.__tovals.handle.univerAPI.getActiveWorkbook().getSheets().map((s) => s.getSheetName()),
      name: sheet.getSheetName(),
      firstColumn: sheet.getColumnWidth(0),
      lastPresizedColumn: sheet.getColumnWidth(31),
      firstOtherColumn: sheet.getColumnWidth(32),
      firstRow: sheet.getRowHeight(0),
      lastPresizedRow: sheet.getRowHeight(199),
      firstOtherRow: sheet.getRowHeight(200),
    };
  });
  assert.deepEqual(grid.sheets, ['Sheet1']);
  assert.equal(grid.name, 'Sheet1');
  assert.equal(grid.firstColumn, 110);
  assert.equal(grid.lastPresizedColumn, 110);
  assert.notEqual(grid.firstOtherColumn, 110);
  assert.equal(grid.firstRow, 28);
  assert.equal(grid.lastPresizedRow, 28);
  assert.notEqual(grid.firstOtherRow, 28);
});

test('the grid fills the window and draws on a canvas', async () => {
  const box = await page.evaluate(() => {
    const host = document.getElementById('spreadsheet-host');
    const rect = host.getBoundingClientRect();
    return { top: rect.top, width: rect.width, bottom: rect.bottom, canvases: host.querySelectorAll('canvas').length };
  });
  // Below the chrome: the 30 px menu bar and the 28 px document-name row.
  assert.equal(box.top, 58);
  assert.equal(box.width, 1280);
  assert.equal(box.bottom, 800);
  assert.ok(box.canvases > 0);
});

test('the component shows English text, not raw keys', async () => {
  const text = await page.evaluate(() => document.getElementById('spreadsheet-host').innerText);
  assert.doesNotMatch(text, /\b(sheets?-[a-z-]+|find-replace|ui)\.[a-zA-Z-]+\.[a-zA-Z-]+/);
});

test('the component reads the program strings (find dialog placeholder)', async () => {
  // Find and replace registers late after the first render: ask until the dialog shows.
  const placeholder = page.getByPlaceholder('Find in this Sheet');
  for (let attempt = 0; attempt < 40 && (await placeholder.count()) === 0; attempt += 1) {
    await page.evaluate(() => window.__tovals.handle.univerAPI.executeCommand('ui.operation.open-find-dialog'));
    await page.waitForTimeout(500);
  }
  assert.equal(await placeholder.count(), 1);
  await page.keyboard.press('Escape');
});

test('without a bridge, commands reject with the bridge text', async () => {
  const reason = await page.evaluate(() => window.__tovals.invoke('get_current_path').then(() => 'resolved', (r) => r));
  assert.equal(reason, 'command bridge unavailable');
});

test('the format engine answers in its worker', { skip: !engineBuilt && 'engine not built into build/ui/engine' }, async () => {
  await page.waitForSelector('html[data-tovals-engine="ready"]', { timeout: 30_000 });
  const version = await page.evaluate(() => window.__tovals.engine.engineVersion());
  assert.equal(typeof version, 'string');
  assert.ok(version.length > 0);
  // The page is served with shared memory allowed, so the threaded module is the one that answers.
  const threads = await page.evaluate(() => window.__tovals.engine.engineThreads());
  assert.ok(threads >= Math.min(2, os.availableParallelism()), `engine threads: ${threads}`);
  const failure = await page.evaluate(() =>
    window.__tovals.engine.zipListEntries(new Uint8Array([1, 2, 3, 4])).then(() => 'resolved', (r) => typeof r),
  );
  assert.equal(failure, 'string');
});

test('a save large enough to be compressed in slices reads back whole', { skip: !engineBuilt && 'engine not built into build/ui/engine' }, async () => {
  await page.waitForSelector('html[data-tovals-engine="ready"]', { timeout: 30_000 });
  const result = await page.evaluate(async () => {
    const { xlsx } = window.__tovals;
    // About 12 MB of sheet XML: more than two of the writer's 4 MiB slices.
    const rows = 60_000;
    const cellData = {};
    for (let r = 0; r < rows; r += 1) cellData[r] = { 0: { v: r }, 1: { v: `row ${r} text` }, 2: { v: r / 7 } };
    const snapshot = { sheetOrder: ['big'], styles: {}, sheets: { big: { id: 'big', name: 'Big', cellData } } };
    const bytes = await xlsx.buildXlsx(snapshot);
    const size = bytes.length;  // the import takes the buffer over
    const back = await xlsx.importXlsx(bytes, 'big.xlsx');
    const sheet = Object.values(back.sheets)[0];
    return {
      size,
      rows: Object.keys(sheet.cellData).length,
      last: sheet.cellData[rows - 1],
      middle: sheet.cellData[31_337][1].v,
    };
  });
  assert.ok(result.size > 100_000, `file of ${result.size} bytes`);
  assert.equal(result.rows, 60_000);
  assert.deepEqual(result.last[0].v, 59_999);
  assert.equal(result.last[1].v, 'row 59999 text');
  assert.equal(result.last[2].v, 59_999 / 7);
  assert.equal(result.middle, 'row 31337 text');
});

test('no uncaught errors in the page', () => {
  assert.deepEqual(pageErrors, []);
});

test('an .xlsx round trip runs through the engine worker', { skip: !engineBuilt && 'engine not built into build/ui/engine' }, async () => {
  await page.waitForSelector('html[data-tovals-engine="ready"]', { timeout: 30_000 });
  const result = await page.evaluate(async () => {
    const { xlsx } = window.__tovals;
    const snapshot = {
      sheetOrder: ['a', 'b'],
      styles: { bold: { bl: 1 } },
      sheets: {
        a: { id: 'a', name: 'Costs & Plans', cellData: { 0: { 0: { v: 'Item', s: 'bold' }, 1: { v: 12.5 } }, 1: { 1: { v: 3, f: '=B1-9.5' } } } },
        // Text beyond ASCII crosses the engine's boundary in both directions.
        b: { id: 'b', name: 'Übersicht €', cellData: { 4: { 2: { v: true } }, 5: { 0: { v: 'Größe 😀 ok' } } } },
      },
    };
    const bytes = await xlsx.buildXlsx(snapshot);
    const back = await xlsx.importXlsx(bytes, 'Round trip.xlsx');
    const [first, second] = back.sheetOrder.map((id) => back.sheets[id]);
    let refused = null;
    await xlsx.buildXlsx({}).catch((reason) => { refused = reason; });
    return {
      handedOver: bytes.length === 0, // transferred to the worker: the caller's buffer is emptied
      id: back.id,
      name: back.name,
      names: [first.name, second.name],
      item: first.cellData[0][0].v,
      bold: back.styles[first.cellData[0][0].s]?.bl,
      number: first.cellData[0][1].v,
      formula: first.cellData[1][1].f,
      flag: second.cellData[4][2].v,
      wide: second.cellData[5][0].v,
      refused,
    };
  });
  assert.deepEqual(result, {
    handedOver: true,
    id: 'workbook-round-trip-xlsx',
    name: 'Round trip',
    names: ['Costs & Plans', 'Übersicht €'],
    item: 'Item',
    bold: 1,
    number: 12.5,
    formula: '=B1-9.5',
    flag: true,
    wide: 'Größe 😀 ok',
    refused: 'buildXlsx: snapshot has no sheets',
  });
});
