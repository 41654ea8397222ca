// How the grid draws a workbook written by another program: General numbers fitted to their column,
// the colour of every format section, rows grown for larger fonts and wrapped or multi-line text,
// a rich-text cell with a line break showing both lines, and array formulas' results in the print copy.
// Run after the UI build: node --test tests/e2e/page/grid-display.test.mjs
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import ExcelJS from 'exceljs';
import { chooseMenu, openEditor, startBrowser, waitForState } from '../support/editor-page.mjs';

let started;
let editor;

async function workbookBytes() {
  const wb = new ExcelJS.Workbook();
  const ws = wb.addWorksheet('Sheet1');
  ws.getColumn(1).width = 12; // 88 px
  ws.getCell('A1').value = 1234.5678;
  ws.getCell('A2').value = 3.14159;
  ws.getCell('A3').value = 1.91666666666667;
  ws.getCell('A4').value = 123456789012;
  ws.getCell('A5').value = 42;
  for (const [ref, value] of [['B1', 12.5], ['B2', -12.5], ['B3', 0]]) {
    ws.getCell(ref).value = value;
    ws.getCell(ref).numFmt = '[Red]-0.00;[Blue]0.00;[Green]0';
  }
  ws.getCell('C1').value = 'Big';
  ws.getCell('C1').font = { size: 20 };
  ws.getCell('C2').value = 'wrapped text that is long enough to need three lines';
  ws.getCell('C2').alignment = { wrapText: true };
  ws.getCell('C3').value = { richText: [{ text: 'first line\n' }, { text: 'second', font: { bold: true } }] };
  ws.getCell('C4').value = 'plain';
  ws.getRow(5).height = 12; // a height of its own stays
  ws.getCell('C5').value = 'Set';
  ws.getCell('C5').font = { size: 20 };
  const second = wb.addWorksheet('Second');
  second.getCell('B2').value = 'Tall';
  second.getCell('B2').font = { size: 24 };
  return Buffer.from(await wb.xlsx.writeBuffer());
}

before(async () => {
  started = await startBrowser();
  editor = await openEditor(started);
  editor.host.putFile('/home/u/display.xlsx', await workbookBytes());
  editor.host.openAnswers.push('/home/u/display.xlsx');
  await chooseMenu(editor.page, 'file', 'open');
  await waitForState(editor.page, { currentPath: '/home/u/display.xlsx', dirty: false });
  // The texts below are the ones the grid lays out for drawing.
  await editor.page.waitForFunction(() => window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getSkeleton()?._stylesCache?.fontMatrix?.getValue(0, 0));
});

after(async () => {
  await editor?.context.close();
  await started?.close();
});

function sheetSeen(page) {
  return page.evaluate(() => {
    const sheet = window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet();
    const model = sheet.getSheet();
    const fonts = sheet.getSkeleton()._stylesCache.fontMatrix;
    return {
      drawn: [0, 1, 2, 3, 4].map((row) => fonts.getValue(row, 0)?.displayText ?? null),
      colours: [0, 1, 2].map((row) => model.getCell(row, 1)?.interceptorStyle?.cl?.rgb ?? null),
      heights: [0, 1, 2, 3, 4].map((row) => model.getRowHeight(row)),
      defaultHeight: model.getConfig().defaultRowHeight,
      paragraphs: model.getCellRaw(2, 2)?.p?.body?.paragraphs?.length ?? 0,
    };
  });
}

test('General numbers show the digits that fit and go scientific only when the integer part does not', async () => {
  // The texts are those the grid laid out for its last frame; a re-layout (rows fitted after the open)
  // empties them until the next frame, which a busy machine may draw late.
  let drawn = [];
  for (const end = Date.now() + 15000; Date.now() < end; await new Promise((r) => setTimeout(r, 100))) {
    ({ drawn } = await sheetSeen(editor.page));
    if (drawn.every((text) => text !== null)) break;
  }
  assert.deepEqual(drawn, ['1234.568', '3.14159', '1.916667', '1.23E+11', '42']);
});

test('each section of a number format draws in its own colour', async () => {
  assert.deepEqual((await sheetSeen(editor.page)).colours, ['#ff0000', '#0000ff', '#00ff00']);
});

test('rows grow for a larger font, wrapped text and a line break; set heights and plain rows stay', async () => {
  const { heights, defaultHeight, paragraphs } = await sheetSeen(editor.page);
  assert.ok(heights[0] > defaultHeight + 8, `20-pt row: ${heights[0]}`);
  assert.ok(heights[1] >= 3 * 15, `three wrapped lines: ${heights[1]}`);
  assert.ok(heights[2] >= 2 * 15, `two lines of rich text: ${heights[2]}`);
  assert.equal(heights[3], defaultHeight);
  assert.equal(heights[4], 16, 'a height the file set (12 pt) is kept');
  assert.equal(paragraphs, 2, 'the line break is a paragraph end');
  await waitForState(editor.page, { dirty: false });
});

test('a sheet shown later has its rows fitted too', async () => {
  const { page } = editor;
  await page.evaluate(() => {
    const wb = window.__tovals.handle.univerAPI.getActiveWorkbook();
    wb.setActiveSheet(wb.getSheetByName('Second'));
  });
  await page.waitForFunction(() => {
    const model = window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getSheet();
    return model.getName() === 'Second' && model.getRowHeight(1) > model.getConfig().defaultRowHeight + 10;
  });
  await waitForState(page, { dirty: false });
});

// Array formulas written without results: one answer in its own cell, one filling three.
async function arrayWorkbookBytes() {
  const wb = new ExcelJS.Workbook();
  const ws = wb.addWorksheet('Sheet1');
  for (const [row, a, d] of [[2, 1, 4], [3, 2, 5], [4, 3, 6]]) {
    ws.getCell(`A${row}`).value = a;
    ws.getCell(`D${row}`).value = d;
  }
  ws.getCell('E6').value = { formula: 'SUM(A2:A4*D2:D4)', shareType: 'array', ref: 'E6' };
  ws.getCell('E7').value = { formula: 'A2:A4*2', shareType: 'array', ref: 'E7:E9' };
  return Buffer.from(await wb.xlsx.writeBuffer());
}

test('the print copy holds the results of array formulas, the cells they fill included', async () => {
  const { page, host } = editor;
  host.putFile('/home/u/arrays.xlsx', await arrayWorkbookBytes());
  host.openAnswers.push('/home/u/arrays.xlsx');
  await chooseMenu(page, 'file', 'open');
  await waitForState(page, { currentPath: '/home/u/arrays.xlsx' });
  await page.emulateMedia({ media: 'print' });
  const columnE = () =>
    page.evaluate(() => [...document.querySelectorAll('.print-area__table tr')].map((tr) => tr.cells[4]?.textContent ?? ''));
  // The formulas are calculated in their own worker; the print copy follows.
  let printed;
  for (let i = 0; i < 50; i++) {
    printed = await columnE();
    if (printed.slice(4).join() === '32,2,4,6') break;
    await page.waitForTimeout(200);
  }
  assert.deepEqual(printed.slice(4), ['32', '2', '4', '6']);
  await page.emulateMedia({ media: 'screen' });
});

test('no uncaught errors in the page', () => {
  assert.deepEqual(editor.pageErrors, []);
});
