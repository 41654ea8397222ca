// The real app under Xvfb, driven through WebKitWebDriver: the window, the drawn grid, the command bridge.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { Session, ROOT, openApp, closeApp } from '../support/webdriver.mjs';
import { execFileSync } from 'node:child_process';
import { captureWindow, decodePng, linePositions, longestRegularRun } from '../support/grid-image.mjs';

let driver;
let session;

before(async () => {
  ({ driver, session } = await openApp({ scriptTimeout: 60000 }));
});

after(async () => {
  await closeApp({ driver, session });
});

test('the grid is drawn with 110 px columns and 28 px rows, A to AF pre-sized', async () => {
  const sizes = await session.run(`
    const ws = window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet();
    return { name: ws.getSheetName(), af: ws.getColumnWidth(31), ag: ws.getColumnWidth(32),
             row200: ws.getRowHeight(199), row201: ws.getRowHeight(200) };`);
  assert.equal(sizes.name, 'Sheet1');
  assert.equal(sizes.af, 110);
  assert.notEqual(sizes.ag, 110);
  assert.equal(sizes.row200, 28);
  assert.notEqual(sizes.row201, 28);

  // Where the grid canvas sits, then read the lines from the pixels actually on screen.
  const box = await session.execute(`
    const canvases = [...document.querySelectorAll('#spreadsheet-host canvas')];
    const big = canvases.map((c) => c.getBoundingClientRect()).sort((a, b) => b.width * b.height - a.width * a.height)[0];
    return { left: Math.round(big.left), top: Math.round(big.top), right: Math.round(big.right), bottom: Math.round(big.bottom),
             dpr: window.devicePixelRatio };`);
  await new Promise((r) => setTimeout(r, 500));
  const shot = captureWindow('ORVA Tovals');
  const png = decodePng(shot);
  const scale = box.dpr || 1;
  const top = Math.round(box.top * scale);
  const left = Math.round(box.left * scale);
  const columns = linePositions(png, { horizontal: true, at: top + Math.round(28 * scale) + Math.round(14 * scale),
                                       from: left, to: Math.round(box.right * scale) });
  const rows = linePositions(png, { horizontal: false, at: left + Math.round((46 + 55) * scale),
                                    from: top, to: Math.round(box.bottom * scale) });
  fs.mkdirSync('test-results', { recursive: true });
  fs.writeFileSync(path.join('test-results', 'app-grid.png'), shot);
  assert.ok(longestRegularRun(columns, 110 * scale) >= 8, `column lines at ${columns.join(',')}`);
  assert.ok(longestRegularRun(rows, 28 * scale) >= 10, `row lines at ${rows.join(',')}`);
});

test('a .tovals document round-trips through the command bridge', async () => {
  const file = path.join(driver.home, 'docs', 'nested', 'round trip.tovals');
  const result = await session.run(`
    const [file] = args;
    const { handle, invoke, serializeTovals } = window.__tovals;
    const ws = handle.univerAPI.getActiveWorkbook().getActiveSheet();
    ws.getRange('B2').setValue('Grüße & <tags>');
    ws.getRange('C3').setValue(42.5);
    const snapshot = handle.univerAPI.getActiveWorkbook().save();
    const text = serializeTovals(snapshot);
    await invoke('write_tovals_file', { path: file, contents: text });
    const back = await invoke('read_tovals_file', { path: file });
    return { same: back === text, parsed: JSON.parse(back).sheets[snapshot.sheetOrder[0]].cellData['1']['1'].v };`, [file]);
  assert.equal(result.same, true);
  assert.equal(result.parsed, 'Grüße & <tags>');
  const onDisk = fs.readFileSync(file, 'utf8');
  assert.ok(onDisk.startsWith('{\n  "'), 'two-space indentation');
  assert.ok(!onDisk.endsWith('\n'), 'no trailing newline');
});

test('bytes cross the bridge and the wasm engine runs in the app', async () => {
  await session.waitFor(`document.documentElement.dataset.tovalsEngine === 'ready'`, 60000);
  const file = path.join(driver.home, 'book.zip');
  const names = await session.run(`
    const [file] = args;
    const { invoke, engine } = window.__tovals;
    const bytes = await engine.zipBuild([{ name: 'a.txt', text: 'hello' }, { name: 'dir/b.xml', text: '<b/>' }]);
    await invoke('write_xlsx_file', { path: file, contents: bytes });
    const back = new Uint8Array(await invoke('read_xlsx_file', { path: file }));
    const entries = await engine.zipListEntries(back);
    return entries.map((e) => e.name);`, [file]);
  assert.deepEqual(names, ['a.txt', 'dir/b.xml']);
  // The host grants the web view shared memory, so the threaded module answers: it writes the
  // 100,000-row workbook in about 4 s where the single-thread one needs 7.
  assert.ok((await session.run('return window.__tovals.engine.engineThreads();')) > 1);
});

test('a workbook from another program opens, takes an edit, saves as .tovals and reopens with it', async () => {
  const corpus = path.resolve(process.env.TOVALS_SHARED_DIR ?? path.join(ROOT, '..', 'shared'), 'corpus/xlsx/cx__DataTypes.xlsx');
  if (!fs.existsSync(corpus)) {
    console.log(`skipped: ${corpus} is not here`);
    return;
  }
  const source = path.join(driver.home, 'from elsewhere', 'Data Types.xlsx');
  fs.mkdirSync(path.dirname(source), { recursive: true });
  fs.copyFileSync(corpus, source);
  const saved = path.join(driver.home, 'from elsewhere', 'edited.tovals');
  await session.waitFor(`document.documentElement.dataset.tovalsEngine === 'ready'`, 60000);
  const result = await session.run(`
    const [source, saved] = args;
    const t = window.__tovals;
    const facade = t.handle.univerAPI;
    // The edits here are thrown away on purpose: New and Open's unsaved-changes question gets Don't Save.
    const answering = setInterval(() => {
      const button = [...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent === "Don't Save");
      button?.click();
    }, 100);
    const settled = async () => {
      for (let i = 0; i < 300 && (t.controller.getState().busy || t.controller.getState().dirty); i++) await new Promise((r) => setTimeout(r, 100));
    };
    try {
      const open = async (file) => { await t.controller.doOpen(file); await settled(); };
      const cell = (a1) => facade.getActiveWorkbook().getActiveSheet().getRange(a1).getValue();
      await open(source);
      const opened = { name: facade.getActiveWorkbook().getActiveSheet().getSheetName(), c2: cell('C2'), c6: cell('C6') };
      facade.getActiveWorkbook().getActiveSheet().getRange('A1').setValue('checked by hand');
      const written = await t.operations.saveWorkbookToPath(facade, saved);
      t.controller.doNew();
      await settled();
      const blank = cell('C2');
      await open(saved);
      return { opened, written, blank, c2: cell('C2'), c6: cell('C6'), a1: cell('A1') };
    } finally {
      clearInterval(answering);
    }`, [source, saved]);
  assert.deepEqual(result.opened, { name: 'Data Types', c2: 'Hello World.', c6: 123.45 });
  assert.deepEqual(result.written, { ok: true, path: saved });
  assert.ok(result.blank === null || result.blank === undefined || result.blank === '', `a new workbook is blank, not ${result.blank}`);
  assert.equal(result.a1, 'checked by hand');
  assert.equal(result.c2, 'Hello World.');
  assert.equal(result.c6, 123.45);
  const onDisk = JSON.parse(fs.readFileSync(saved, 'utf8'));
  const sheet = onDisk.sheets[onDisk.sheetOrder[0]];
  assert.equal(sheet.name, 'Data Types');
  assert.equal(sheet.cellData['0']['0'].v, 'checked by hand');
});

test('an unknown command is refused and the bridge keeps working', async () => {
  const result = await session.run(`
    const { invoke } = window.__tovals;
    let refused = null;
    try { await invoke('format_disk', {}); } catch (e) { refused = e; }
    let missing = null;
    try { await invoke('read_tovals_file', {}); } catch (e) { missing = e; }
    await invoke('set_current_path', { path: '/tmp/x.tovals' });
    const current = await invoke('get_current_path');
    await invoke('set_current_path', { path: null });
    return { refused, missing, current, cleared: await invoke('get_current_path') };`);
  assert.equal(result.refused, 'unknown command: format_disk');
  assert.match(result.missing, /path/);
  assert.equal(result.current, '/tmp/x.tovals');
  assert.equal(result.cleared, null);
});

test('shell services: the window title is set from the page', async () => {
  await session.run(`
    await new Promise((resolve, reject) => window.__TOVALS_HOST__
      .post(JSON.stringify({ kind: 'shell', name: 'set_title', args: { title: 'Budget.xlsx • ORVA Tovals' } }))
      .then((reply) => (JSON.parse(reply).ok ? resolve() : reject(reply))));`);
  const found = execFileSync('xdotool', ['search', '--name', 'Budget.xlsx']).toString().trim();
  assert.notEqual(found, '');
});

test('the page cannot navigate away from the app scheme', async () => {
  await session.execute(`location.href = 'https://example.invalid/'; return true;`);
  await new Promise((r) => setTimeout(r, 1000));
  assert.match(await session.url(), /^tovals:\/\/app\//);
  assert.equal(await session.execute(`return document.documentElement.dataset.tovalsGrid;`), 'ready');
});

test('the main window opens at 1280 x 800 on the app page and can shrink' /* last: resizing disturbs later screenshots */, async () => {
  const rect = await session.windowRect();
  assert.equal(rect.width, 1280);
  assert.equal(rect.height, 800);
  assert.match(await session.url(), /^tovals:\/\/app\/index\.html/);
  await session.setWindowRect({ width: 900, height: 600 });
  const smaller = await session.windowRect();
  assert.ok(smaller.width <= 900 && smaller.height <= 600, JSON.stringify(smaller));
  await session.setWindowRect({ width: 1280, height: 800 });
});

test('web storage survives a relaunch, the current path does not', async () => {
  await session.run(`
    localStorage.setItem('tovals.theme', 'dark');
    await window.__tovals.invoke('set_current_path', { path: '/tmp/open.tovals' });`);
  await session.close();
  session = await Session.create(driver);
  await session.setTimeouts({ script: 60000 });
  await session.waitFor(`document.documentElement.dataset.tovalsGrid === 'ready'`, 90000);
  const state = await session.run(`
    return { theme: localStorage.getItem('tovals.theme'), current: await window.__tovals.invoke('get_current_path') };`);
  assert.deepEqual(state, { theme: 'dark', current: null });
});
