// The real app under Xvfb: a right click on a cell opens the window's own popup (never the web view's
// menu), the mini toolbar makes the cell bold and fills it, the Top 10 rule comes from the context menu,
// and the written .xlsx carries the style and the rule. Screenshots of the popup both ways and of each
// palette are kept in test-results/.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { inflateRawSync } from 'node:zlib';
import { openApp, closeApp } from '../support/webdriver.mjs';
import { captureWindow, realClick } from '../support/grid-image.mjs';

let driver;
let session;

before(async () => {
  ({ driver, session } = await openApp({ scriptTimeout: 60000 }));
});

after(async () => {
  await closeApp({ driver, session });
});

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const POPUP = '#tovals-chrome-popup';

async function click(css) {
  const found = await session.cmd('POST', '/element', { using: 'css selector', value: css });
  await session.cmd('POST', `/element/${Object.values(found)[0]}/click`, {});
}

// Real pointer input at viewport coordinates: button 0 is the left, 2 the right button.
async function pointer(steps) {
  const actions = [];
  for (const step of steps) {
    actions.push({ type: 'pointerMove', duration: 0, x: Math.round(step.x), y: Math.round(step.y), origin: 'viewport' });
    if (step.press !== false) actions.push({ type: 'pointerDown', button: step.button ?? 0 });
    if (step.release !== false) actions.push({ type: 'pointerUp', button: step.button ?? 0 });
  }
  await session.cmd('POST', '/actions', { actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }] });
  await session.cmd('DELETE', '/actions');
}

function cellCenter(a1) {
  return session.execute(
    `const canvases = [...document.querySelectorAll('#spreadsheet-host canvas')].map((c) => c.getBoundingClientRect());
     const grid = canvases.sort((a, b) => b.width * b.height - a.width * a.height)[0];
     const r = window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange(arguments[0]).getCellRect();
     return { x: grid.x + r.x + r.width / 2, y: grid.y + r.y + r.height / 2 };`,
    [a1],
  );
}

async function rightClickCell(a1) {
  const at = await cellCenter(a1);
  await pointer([{ ...at, button: 2 }]);
  await session.waitFor(`document.querySelector('${POPUP}') !== null`, 10000);
  return at;
}

function cellStyle(a1) {
  return session.execute(
    `return window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange(arguments[0]).getCellStyleData() ?? {};`,
    [a1],
  );
}

async function keepScreenshot(name) {
  await sleep(400);
  fs.mkdirSync('test-results', { recursive: true });
  fs.writeFileSync(path.join('test-results', `${name}.png`), captureWindow('ORVA Tovals'));
}

function zipPart(bytes, wanted) {
  let end = bytes.length - 22;
  while (bytes.readUInt32LE(end) !== 0x06054b50) end -= 1;
  let at = bytes.readUInt32LE(end + 16);
  for (let i = 0; i < bytes.readUInt16LE(end + 10); i += 1) {
    const nameLength = bytes.readUInt16LE(at + 28);
    const name = bytes.toString('utf8', at + 46, at + 46 + nameLength);
    if (name === wanted) {
      const local = bytes.readUInt32LE(at + 42);
      const start = local + 30 + bytes.readUInt16LE(local + 26) + bytes.readUInt16LE(local + 28);
      const data = bytes.subarray(start, start + bytes.readUInt32LE(at + 20));
      return (bytes.readUInt16LE(at + 10) === 0 ? data : inflateRawSync(data)).toString('utf8');
    }
    at += 46 + nameLength + bytes.readUInt16LE(at + 30) + bytes.readUInt16LE(at + 32);
  }
  return null;
}

test('right click a cell: bold and a fill from the mini toolbar, Top 10 from the menu, saved to .xlsx', async () => {
  await session.run(`
    const sheet = window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet();
    [10, 40, 20, 50, 30].forEach((value, index) => sheet.getRange('B' + (index + 2)).setValue(value));`);
  const b2 = await cellCenter('B2');
  await pointer([b2]);
  const at = await rightClickCell('B2');
  const placed = await session.execute(`const r = document.querySelector('${POPUP}').getBoundingClientRect(); return { left: r.left, top: r.top, flip: document.querySelector('${POPUP}').dataset.flip };`);
  assert.deepEqual([Math.round(placed.left), Math.round(placed.top), placed.flip], [Math.round(at.x), Math.round(at.y), 'down']);
  await keepScreenshot('app-context-menu-down');

  await click('[data-testid="mini-toolbar-bold"]');
  assert.equal((await cellStyle('B2')).bl, 1);
  assert.ok(await session.execute(`return document.querySelector('${POPUP}') !== null;`), 'the popup stays after Bold');
  await click('[data-testid="mini-toolbar-fill"]');
  await keepScreenshot('app-context-menu-fill-palette');
  await click('[data-testid="mini-toolbar-fill-FFFF0000"]');
  await session.waitFor(`document.querySelector('${POPUP}') === null`, 5000);
  assert.equal(String((await cellStyle('B2')).bg?.rgb).toLowerCase(), '#ff0000');

  await rightClickCell('B2');
  await click('[data-testid="mini-toolbar-font"]');
  await keepScreenshot('app-context-menu-font-palette');
  await click('[data-testid="mini-toolbar-border"]');
  await keepScreenshot('app-context-menu-border-panel');
  await click('[data-testid="mini-toolbar-border"]');

  // B2:B6 selected, then the rule from the context menu.
  // Escape closes the popup (whose corner sits on B2's middle).
  await session.cmd('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: '\uE00C' }, { type: 'keyUp', value: '\uE00C' }] }] });
  await session.cmd('DELETE', '/actions');
  await session.waitFor(`document.querySelector('${POPUP}') === null`, 5000);
  // WebDriver's drag does not reach the grid's selection in WebKit: the range is selected by script.
  await session.execute(`window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange('B2:B6').activate();`);
  await session.waitFor(`window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getSelection().getActiveRange().getA1Notation() === 'B2:B6'`, 10000);
  await rightClickCell('B4');
  await click('[data-testid="context-menu-conditional-formatting-parent"]');
  // The fly-out fades in.
  await session.waitFor(`getComputedStyle(document.querySelector('[data-testid="context-menu-conditional-formatting-panel"]')).opacity === '1'`, 5000);
  await click('[data-testid="context-menu-conditional-formatting-top-bottom-top-10"]');
  await session.waitFor(`window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getConditionalFormattingRules().length === 1`, 10000);

  const file = path.join(driver.home, 'saved', 'context menu.xlsx');
  const written = await session.run(`
    const [file] = args;
    const app = window.__tovals;
    await app.engine.loadEngine();
    return app.operations.saveWorkbookToPath(app.handle.univerAPI, file);`, [file]);
  assert.ok(written, 'the workbook was written');
  const bytes = fs.readFileSync(file);
  const styles = zipPart(bytes, 'xl/styles.xml');
  const sheetXml = zipPart(bytes, 'xl/worksheets/sheet1.xml');
  assert.match(styles, /<b\/>|<b val="1"\/>/);
  assert.match(styles, /<fgColor rgb="FFFF0000"\/>/);
  const cell = /<c r="B2"[^>]*s="(\d+)"/.exec(sheetXml);
  assert.ok(cell, 'B2 carries a style');
  assert.match(sheetXml, /<conditionalFormatting sqref="B2:B6">\s*<cfRule type="top10"/);
});

test('a right click near the bottom edge opens the popup upward, toolbar just above the pointer', async () => {
  const grid = await session.execute(
    `const canvases = [...document.querySelectorAll('#spreadsheet-host canvas')].map((c) => c.getBoundingClientRect());
     const g = canvases.sort((a, b) => b.width * b.height - a.width * a.height)[0];
     return { bottom: g.bottom, height: window.innerHeight };`,
  );
  const y = Math.round(grid.bottom - 40);
  await pointer([{ x: 300, y, button: 2 }]);
  await session.waitFor(`document.querySelector('${POPUP}')?.dataset.flip === 'up'`, 10000);
  const box = await session.execute(
    `const popup = document.querySelector('${POPUP}');
     const toolbar = popup.querySelector('[data-testid="mini-toolbar"]').getBoundingClientRect();
     return { bottom: popup.getBoundingClientRect().bottom, top: popup.getBoundingClientRect().top, toolbarBottom: toolbar.bottom };`,
  );
  assert.equal(Math.round(box.bottom), y);
  assert.equal(Math.round(box.toolbarBottom), y);
  assert.ok(box.top >= 0);
  await keepScreenshot('app-context-menu-up');
  await click('[data-testid="mini-toolbar-bold"]');
});

test('a right click on the menu bar shows no menu at all', async () => {
  await session.execute(`document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));`);
  await pointer([{ x: 400, y: 500 }]);
  const bar = await session.execute(`const r = document.querySelector('.menu-bar').getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 };`);
  await pointer([{ ...bar, button: 2 }]);
  await sleep(500);
  assert.equal(await session.execute(`return document.querySelector('${POPUP}');`), null);
  await keepScreenshot('app-context-menu-bar');
});

// The clipboard items go through the web view's clipboard, so they are driven with the X pointer:
// after WebDriver's own right click the page would take every later press for a chord.
test('Cut, Copy, Paste and Paste Special from the right-click menu move cells through the clipboard', async () => {
  const TITLE = 'ORVA Tovals';
  await session.execute(`document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));`);
  await session.run(`
    const sheet = window.__tovals.handle.univerAPI.getActiveWorkbook().insertSheet('Clipboard');
    sheet.activate();
    sheet.getRange('A1').setValue('hello');
    sheet.getRange('A1').setFontWeight('bold');
    sheet.getRange('A2').setValue('=1+2');`);
  await session.waitFor(`window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getSheetName() === 'Clipboard'`, 10000);
  const cells = () => session.execute(`return window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange('A1:D4').getValues();`);
  const menuOn = async (a1) => {
    const at = await cellCenter(a1);
    realClick(TITLE, at.x, at.y, 3);
    await session.waitFor(`document.querySelector('${POPUP}') !== null`, 10000);
  };
  const choose = async (...testIds) => {
    for (const testId of testIds) {
      const at = await session.execute(`const r = document.querySelector('[data-testid="' + arguments[0] + '"]').getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 };`, [testId]);
      realClick(TITLE, at.x, at.y, 1);
      await sleep(300);
    }
    await session.waitFor(`document.querySelector('${POPUP}') === null`, 5000);
    await sleep(700);
  };

  await menuOn('A1');
  await choose('context-menu-copy');
  await menuOn('C3');
  await choose('context-menu-paste');
  await session.waitFor(`window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange('C3').getValue() === 'hello'`, 10000);
  assert.equal((await cellStyle('C3')).bl, 1, 'Paste brings the formatting along');

  await menuOn('A2');
  await choose('context-menu-cut');
  await menuOn('D1');
  await choose('context-menu-paste');
  await session.waitFor(`window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange('A2').getValue() === null`, 10000);
  assert.deepEqual((await cells()).map((row) => row[3]), [3, null, null, null]);

  await menuOn('A1');
  await choose('context-menu-copy');
  await menuOn('B4');
  await choose('context-menu-paste-special-parent', 'context-menu-paste-special-values-only');
  await session.waitFor(`window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange('B4').getValue() === 'hello'`, 10000);
  assert.equal((await cellStyle('B4')).bl, undefined, 'Values Only leaves the formatting behind');
  await menuOn('D4');
  await choose('context-menu-paste-special-parent', 'context-menu-paste-special-formatting-only');
  await session.waitFor(`(window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange('D4').getCellStyleData() ?? {}).bl === 1`, 10000);
  assert.deepEqual(await cells(), [
    ['hello', null, null, 3],
    [null, null, null, null],
    [null, null, 'hello', null],
    [null, 'hello', null, null],
  ]);
});
