// The real app with our engine calculating (web-storage setting tovals.calculation = engine): a
// workbook with table references opened, an input edited, undone, and the workbook saved.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { openAppCalculating, closeApp } from '../support/webdriver.mjs';

let driver;
let session;

before(async () => {
  ({ driver, session } = await openAppCalculating({ scriptTimeout: 120000 }));
});

after(async () => {
  await closeApp({ driver, session });
});

test('table references follow an edited input, its undo, and the save', async () => {
  await session.waitFor(`document.documentElement.dataset.tovalsEngine === 'ready'`, 60000);
  const ExcelJS = (await import('exceljs')).default;
  const dir = path.join(driver.home, 'tables');
  fs.mkdirSync(dir, { recursive: true });
  const input = path.join(dir, 'sales.xlsx');
  const output = path.join(dir, 'saved.xlsx');
  const book = new ExcelJS.Workbook();
  const sheet = book.addWorksheet('Sales');
  sheet.addTable({
    name: 'Sales', ref: 'A1', headerRow: true,
    columns: [{ name: 'Item' }, { name: 'Amount' }],
    rows: [['pens', 10], ['ink', 20], ['paper', 30]],
  });
  sheet.getCell('D1').value = { formula: 'SUM(Sales[Amount])', result: 60 };
  sheet.getCell('D2').value = { formula: 'MAX(Sales[Amount])*2', result: 60 };
  // Without a cached value: computed at open.
  sheet.getCell('D3').value = { formula: 'COUNTIF(Sales[Amount],">15")' };
  sheet.getCell('D4').value = { formula: 'D1+Other!A1', result: 61 };
  book.addWorksheet('Other').getCell('A1').value = 1;
  await book.xlsx.writeFile(input);

  const result = await session.run(`
    const [input, output] = args;
    const t = window.__tovals;
    const calc = window.__tovalsCalculation;
    const opened = await t.controller.doOpen(input);
    if (!opened) return { opened: false };
    const api = t.handle.univerAPI;
    const sheet = api.getActiveWorkbook().getSheetByName('Sales');
    const read = () => ['D1', 'D2', 'D3', 'D4'].map((ref) => sheet.getRange(ref).getValue());
    await calc.whenSettled();
    const atOpen = read();
    // D3's value, computed at open, is no change of the user's.
    await new Promise((r) => setTimeout(r, 300));
    const dirtyAtOpen = t.controller.getState().dirty;
    sheet.getRange('B3').setValue(100);
    await new Promise((r) => setTimeout(r, 0));
    await calc.whenSettled();
    const edited = read();
    await api.executeCommand('univer.command.undo');
    await new Promise((r) => setTimeout(r, 0));
    await calc.whenSettled();
    const undone = read();
    await api.executeCommand('univer.command.redo');
    await new Promise((r) => setTimeout(r, 0));
    const saved = await t.operations.saveWorkbookToPath(api, output, () => {});
    return { opened: true, atOpen, dirtyAtOpen, edited, undone, formula: sheet.getRange('D1').getFormula(), saved: saved.ok };`, [input, output]);
  assert.deepEqual(result, {
    opened: true,
    atOpen: [60, 60, 2, 61],
    dirtyAtOpen: false,
    edited: [140, 200, 2, 141],
    undone: [60, 60, 2, 61],
    formula: '=SUM(Sales[Amount])',
    saved: true,
  });

  // The save after the redo carries our results.
  const back = new ExcelJS.Workbook();
  await back.xlsx.readFile(output);
  const data = back.getWorksheet('Sales');
  assert.deepEqual(['D1', 'D2', 'D4'].map((ref) => data.getCell(ref).result), [140, 200, 141]);
});

test('rows inserted, deleted, sorted and moved, names and sheets renamed: dependents follow', async () => {
  const result = await session.run(`
    const calc = window.__tovalsCalculation;
    const api = window.__tovals.handle.univerAPI;
    const wb = api.getActiveWorkbook();
    const sheet = wb.insertSheet('Moves');
    wb.setActiveSheet(sheet);
    // Each command's mutations reach the engine on the next turn; its results one answer later.
    const settle = async () => {
      await new Promise((r) => setTimeout(r, 0));
      await calc.whenSettled();
    };
    const read = (refs) => refs.map((ref) => sheet.getRange(ref).getValue());
    const out = {};
    sheet.getRange('A1').setValue(3);
    sheet.getRange('A2').setValue(1);
    sheet.getRange('A3').setValue(2);
    sheet.getRange('B1').setValue({ f: '=SUM(A1:A3)' });
    sheet.getRange('B2').setValue({ f: '=A1*10' });
    await settle();
    out.typed = read(['B1', 'B2']);
    sheet.insertRows(1, 1);
    await settle();
    sheet.getRange('A2').setValue(100);
    await settle();
    out.inserted = [sheet.getRange('B1').getFormula(), ...read(['B1', 'B3'])];
    sheet.deleteRows(1, 1);
    await settle();
    out.deleted = read(['B1', 'B2']);
    sheet.getRange('A1:A3').sort(0);
    await settle();
    out.sorted = read(['A1', 'A2', 'A3', 'B2']);
    // Row 1 to below row 3: B2's =A1*10 follows its input to A3 and lands in B1.
    sheet.moveRows(sheet.getRange(0, 0, 1, sheet.getMaxColumns()), 3);
    await settle();
    out.moved = [sheet.getRange('B1').getFormula(), ...read(['A3', 'B1'])];
    wb.insertDefinedName('TaxRate', '=Moves!$A$2');
    sheet.getRange('C1').setValue({ f: '=TaxRate*2' });
    await settle();
    sheet.getRange('A2').setValue(50);
    await settle();
    out.named = read(['C1']);
    const other = wb.insertSheet('Reader');
    other.getRange('A1').setValue({ f: '=Moves!A3+1' });
    await settle();
    sheet.setName('Shapes');
    await settle();
    sheet.getRange('A3').setValue(7);
    await settle();
    out.renamed = [other.getRange('A1').getFormula(), other.getRange('A1').getValue()];
    // A spill shows beside its formula's cell, as the grid reads cells, and shrinks with it.
    sheet.getRange('E1').setValue(3);
    sheet.getRange('F1').setValue({ f: '=SEQUENCE(E1)*2' });
    await settle();
    out.spilled = read(['F1', 'F2', 'F3', 'F4']);
    sheet.getRange('E1').setValue(2);
    await settle();
    out.shrunk = read(['F1', 'F2', 'F3']);
    return out;`);
  assert.deepEqual(result, {
    typed: [6, 30],
    inserted: ['=SUM(A1:A4)', 106, 30],
    deleted: [6, 30],
    sorted: [1, 2, 3, 10],
    moved: ['=A3*10', 1, 10],
    named: [100],
    renamed: ['=Shapes!A3+1', 8],
    spilled: [2, 4, 6, null],
    shrunk: [2, 4, null],
  });
});

test("the component's formulas of conditional formats and validation follow our results; it computes no cell itself", async () => {
  const result = await session.run(`
    const calc = window.__tovalsCalculation;
    const api = window.__tovals.handle.univerAPI;
    const wb = api.getActiveWorkbook();
    const sheet = wb.insertSheet('Rules');
    wb.setActiveSheet(sheet);
    const settle = async () => {
      await new Promise((r) => setTimeout(r, 0));
      await calc.whenSettled();
    };
    // The component's own results carry the formulas they were computed for.
    const theirs = [];
    const listening = wb.onCommandExecuted((command) => {
      if (command.id === 'sheet.mutation.set-range-values' && command.params?.sourceFormulaData) theirs.push(JSON.stringify(command.params.cellValue));
    });
    const fill = (ref) => JSON.stringify(sheet.getSheet().getCell(...ref)?.s?.bg?.rgb ?? null);
    // The rules' formulas are worked out a moment after the cells they read.
    const until = async (read, want) => {
      for (let i = 0; i < 100 && read() !== want; i++) await new Promise((r) => setTimeout(r, 50));
      return read();
    };
    sheet.getRange('A1').setValue(5);
    sheet.getRange('B1').setValue({ f: '=A1*2' });
    sheet.getRange('C1').setValue({ f: '=B1+A1' });
    await settle();
    sheet.addConditionalFormattingRule(sheet.newConditionalFormattingRule().whenFormulaSatisfied('=B1>8')
      .setBackground('#ff0000').setRanges([sheet.getRange('B1').getRange()]).build());
    sheet.getRange('D1').setDataValidation(api.newDataValidation().requireFormulaSatisfied('=D1>C1').build());
    sheet.getRange('D1').setValue(20);
    await settle();
    const red = JSON.stringify('rgb(255,0,0)');
    const out = { at: [await until(() => fill([0, 1]), red), JSON.stringify(await sheet.getRange('D1').getValidatorStatus())] };
    sheet.getRange('A1').setValue(3);
    await settle();
    out.lower = [sheet.getRange('B1').getValue(), await until(() => fill([0, 1]), 'null')];
    sheet.getRange('A1').setValue(8);
    await settle();
    out.higher = [sheet.getRange('C1').getValue(), await until(() => fill([0, 1]), red)];
    let status;
    for (let i = 0; i < 100; i++) {
      status = JSON.stringify(await sheet.getRange('D1').getValidatorStatus());
      if (status.includes('invalid')) break;
      await new Promise((r) => setTimeout(r, 50));
    }
    out.invalid = status;
    listening.dispose();
    out.theirs = theirs;
    return out;`);
  assert.deepEqual(result, {
    at: [JSON.stringify('rgb(255,0,0)'), '[["valid"]]'],
    lower: [6, 'null'],
    higher: [24, JSON.stringify('rgb(255,0,0)')],
    invalid: '[["invalid"]]',
    theirs: [],
  });
});
