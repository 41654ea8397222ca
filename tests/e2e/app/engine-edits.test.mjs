// The real app with our engine calculating (web-storage setting tovals.calculation = engine): rows hidden
// by hand and by the filter, a table made in the window, and a sort of rows holding formulas each
// reach the calculation at once; the sorted formulas read their new rows, in the grid and the file.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { openAppCalculating, closeApp } from '../support/webdriver.mjs';
import { captureWindow, realClick } from '../support/grid-image.mjs';
import { zipEntries } from '../support/zip-entries.mjs';

const TITLE = 'ORVA Tovals';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let driver;
let session;

before(async () => {
  ({ driver, session } = await openAppCalculating({ scriptTimeout: 120000 }));
});

after(async () => {
  await closeApp({ driver, session });
});

// Runs `body` with `api`, `wb`, `sheet` (a new sheet of that name), `run(id, params)` for a command on
// it, `settle()` and `read(refs)` in scope.
function onSheet(name, body) {
  return `
    const calc = window.__tovalsCalculation;
    const api = window.__tovals.handle.univerAPI;
    const wb = api.getActiveWorkbook();
    const sheet = wb.insertSheet(${JSON.stringify(name)});
    wb.setActiveSheet(sheet);
    const place = { unitId: wb.getId(), subUnitId: sheet.getSheetId() };
    const run = (id, params = {}) => api.executeCommand(id, { ...place, ...params });
    const settle = async () => {
      await new Promise((r) => setTimeout(r, 0));
      await calc.whenSettled();
      await new Promise((r) => setTimeout(r, 0));
      await calc.whenSettled();
    };
    const read = (refs) => refs.map((ref) => sheet.getRange(ref).getValue());
    ${body}`;
}

test('totals that skip hidden rows follow rows hidden by hand and by the filter', async () => {
  const result = await session.run(onSheet('Hidden', `
    sheet.getRange('A1').setValue('Units');
    [5, 7, 11, 13].forEach((n, i) => sheet.getRange('A' + (i + 2)).setValue(n));
    sheet.getRange('A7').setValue({ f: '=SUBTOTAL(109,A2:A5)' });
    sheet.getRange('A8').setValue({ f: '=SUBTOTAL(9,A2:A5)' });
    await settle();
    const out = { typed: read(['A7', 'A8']) };
    const row3 = [{ startRow: 2, endRow: 2, startColumn: 0, endColumn: 0 }];
    await run('sheet.command.set-rows-hidden', { ranges: row3 });
    await settle();
    out.hidden = read(['A7', 'A8']);
    await run('sheet.command.set-specific-rows-visible', { ranges: row3 });
    await settle();
    out.shown = read(['A7', 'A8']);
    // A filter over A1:A5 keeping 5, 7 and 13: the 11 is filtered out, and SUBTOTAL 9 skips it too.
    await run('sheet.command.set-filter-range', { range: { startRow: 0, endRow: 4, startColumn: 0, endColumn: 0 } });
    await run('sheet.command.set-filter-criteria', { col: 0, criteria: { colId: 0, filters: { filters: ['5', '7', '13'] } } });
    await settle();
    out.filtered = read(['A7', 'A8']);
    await run('sheet.command.remove-sheet-filter');
    await settle();
    out.removed = read(['A7', 'A8']);
    return out;`));
  assert.deepEqual(result, { typed: [36, 36], hidden: [29, 36], shown: [36, 36], filtered: [25, 25], removed: [36, 36] });
});

test('a table made in the window is read at once, by formulas typed before it too, renamed and removed, each undone', async () => {
  const result = await session.run(onSheet('Tables', `
    [['Item', 'Units'], ['pens', 4], ['ink', 6], ['paper', 9]].forEach(([a, b], i) => {
      sheet.getRange('A' + (i + 1)).setValue(a);
      sheet.getRange('B' + (i + 1)).setValue(b);
    });
    sheet.getRange('D1').setValue({ f: '=SUM(Table1[Units])' });
    await settle();
    const out = { before: read(['D1']) };
    out.made = await run('sheet.command.tovals-insert-table', { range: { startRow: 0, endRow: 3, startColumn: 0, endColumn: 1 } });
    sheet.getRange('D2').setValue({ f: '=SUBTOTAL(109,Table1[Units])' });
    await settle();
    out.read = read(['D1', 'D2']);
    sheet.getRange('B3').setValue(100);
    await settle();
    out.edited = read(['D1', 'D2']);
    out.record = JSON.stringify(sheet.getSheet().getConfig().tables);
    // Undo the value, the second formula, then the table.
    for (let i = 0; i < 3; i += 1) await api.executeCommand('univer.command.undo');
    await settle();
    out.undone = [...read(['D1']), sheet.getSheet().getConfig().tables ?? null];
    await api.executeCommand('univer.command.redo');
    await settle();
    out.redone = read(['D1']);
    // Renamed: the formula takes the new name; its undo gives the old one back.
    const at = { row: 1, column: 1 };
    out.renamed = await run('sheet.command.tovals-rename-table', { ...at, name: 'Stock' });
    await settle();
    sheet.getRange('B2').setValue(5);
    await settle();
    out.afterRename = [sheet.getRange('D1').getFormula(), ...read(['D1'])];
    out.badName = await run('sheet.command.tovals-rename-table', { ...at, name: 'A1' });
    await api.executeCommand('univer.command.undo');
    await api.executeCommand('univer.command.undo');
    await settle();
    out.renameUndone = [sheet.getRange('D1').getFormula(), ...read(['D1'])];
    // Removed: #REF!, and back with its undo.
    out.removed = await run('sheet.command.tovals-remove-table', at);
    await settle();
    out.afterRemove = read(['D1']);
    await api.executeCommand('univer.command.undo');
    await settle();
    out.removeUndone = read(['D1']);
    return out;`));
  assert.deepEqual(result, {
    before: ['#REF!'],
    made: true,
    read: [19, 19],
    edited: [113, 113],
    record: JSON.stringify([{ name: 'Table1', displayName: 'Table1', ref: 'A1:B4', headerRowCount: 1, totalsRowCount: 0, columns: [{ id: 1, name: 'Item' }, { id: 2, name: 'Units' }] }]),
    undone: ['#REF!', null],
    redone: [19],
    renamed: true,
    afterRename: ['=SUM(Stock[Units])', 20],
    badName: false,
    renameUndone: ['=SUM(Table1[Units])', 19],
    removed: true,
    afterRemove: ['#REF!'],
    removeUndone: [19],
  });
});

test('rows sorted with their formulas: each formula reads its new row, in the grid, the values and the file', async () => {
  const output = path.join(driver.home, 'sorted.xlsx');
  const result = await session.run(onSheet('Sorted', `
    [3, 1, 2].forEach((n, i) => sheet.getRange('A' + (i + 1)).setValue(n));
    [1, 2, 3].forEach((r) => sheet.getRange('B' + r).setValue({ f: '=A' + r + '*10' }));
    [1, 2, 3].forEach((r) => sheet.getRange('C' + r).setValue({ f: '=$A$1+A' + r }));
    await settle();
    const out = { typed: read(['B1', 'B2', 'B3', 'C1']) };
    const formulas = () => ['B1', 'B2', 'B3', 'C1', 'C3'].map((ref) => sheet.getRange(ref).getFormula());
    sheet.getRange('A1:C3').sort(0);
    await settle();
    out.sorted = [...read(['A1', 'A2', 'A3', 'B1', 'B2', 'B3', 'C1', 'C3']), ...formulas()];
    await api.executeCommand('univer.command.undo');
    await settle();
    out.undone = [...read(['A1', 'B1', 'B3']), ...formulas()];
    await api.executeCommand('univer.command.redo');
    await settle();
    out.saved = (await window.__tovals.operations.saveWorkbookToPath(api, args[0], () => {})).ok;
    return out;`), [output]);
  assert.deepEqual(result, {
    typed: [30, 10, 20, 6],
    // Sorted by A: each row's B still ten times its A, C still reads the top cell ($A$1, now 1).
    sorted: [1, 2, 3, 10, 20, 30, 2, 4, '=A1*10', '=A2*10', '=A3*10', '=$A$1+A1', '=$A$1+A3'],
    undone: [3, 30, 20, '=A1*10', '=A2*10', '=A3*10', '=$A$1+A1', '=$A$1+A3'],
    saved: true,
  });
  const sheetXml = [...zipEntries(fs.readFileSync(output))].filter(([name]) => /^xl\/worksheets\/sheet\d+\.xml$/.test(name))
    .map(([, data]) => data.toString('utf8')).find((xml) => xml.includes('$A$1+A'));
  assert.ok(sheetXml, 'the sorted sheet is in the file');
  const cell = (ref) => new RegExp(`<c r="${ref}"[^>]*>(?:<f>([^<]*)</f>)?(?:<v>([^<]*)</v>)?`).exec(sheetXml)?.slice(1);
  assert.deepEqual([cell('B1'), cell('B3'), cell('C3')], [['A1*10', '10'], ['A3*10', '30'], ['$A$1+A3', '4']]);
});

test('cells filled, dragged elsewhere, inserted and deleted with the rest shifted: dependents follow', async () => {
  const result = await session.run(onSheet('Shifts', `
    [1, 2, 3].forEach((n, i) => sheet.getRange('A' + (i + 1)).setValue(n));
    sheet.getRange('B1').setValue({ f: '=A1*2' });
    await settle();
    const out = {};
    // The fill handle dragged down: the formula copied, each copy reading its own row.
    await sheet.getRange('B1').autoFill(sheet.getRange('B1:B3'));
    await settle();
    out.filled = read(['B2', 'B3']);
    // A3 dragged to D3: B3 follows it there.
    await run('sheet.command.move-range', { fromRange: { startRow: 2, endRow: 2, startColumn: 0, endColumn: 0 }, toRange: { startRow: 2, endRow: 2, startColumn: 3, endColumn: 3 } });
    await settle();
    sheet.getRange('D3').setValue(10);
    await settle();
    out.moved = [sheet.getRange('B3').getFormula(), ...read(['B3'])];
    // A cell inserted at A1, the column shifted down: B1 now reads A2.
    await run('sheet.command.insert-range-move-down', { range: { startRow: 0, endRow: 0, startColumn: 0, endColumn: 0 } });
    await settle();
    sheet.getRange('A2').setValue(7);
    await settle();
    out.inserted = [sheet.getRange('B1').getFormula(), ...read(['B1'])];
    // C1 deleted with the row shifted left: D1's input lands in C1, and the total follows it.
    sheet.getRange('D1').setValue(5);
    sheet.getRange('E1').setValue({ f: '=D1+1' });
    await settle();
    await run('sheet.command.delete-range-move-left', { range: { startRow: 0, endRow: 0, startColumn: 2, endColumn: 2 } });
    await settle();
    sheet.getRange('C1').setValue(8);
    await settle();
    out.deleted = [sheet.getRange('D1').getFormula(), ...read(['D1'])];
    return out;`));
  assert.deepEqual(result, {
    filled: [4, 6],
    moved: ['=D3*2', 20],
    inserted: ['=A2*2', 14],
    deleted: ['=C1+1', 9],
  });
});

test('Insert > Table makes the selection a table that formulas read, stretched by a row inserted in it, its column renamed by its header, a column inserted in it, saved with the file', async () => {
  const output = path.join(driver.home, 'table.xlsx');
  await session.run(onSheet('Menu', `
    [['Who', 'Hours'], ['Ana', 3], ['Bo', 5]].forEach(([a, b], i) => {
      sheet.getRange('B' + (i + 2)).setValue(a);
      sheet.getRange('C' + (i + 2)).setValue(b);
    });
    sheet.getRange('B2:C4').activate();
    await settle();`));
  // The menu with the real pointer.
  for (const testId of ['menu-insert', 'menu-item-insert-table']) {
    const at = await session.execute(`
      const element = document.querySelector('[data-testid="' + arguments[0] + '"]');
      if (!element) return null;
      const rect = element.getBoundingClientRect();
      return { x: rect.x + Math.min(30, rect.width / 2), y: rect.y + rect.height / 2 };`, [testId]);
    assert.ok(at, `${testId} is shown`);
    realClick(TITLE, at.x, at.y);
    await sleep(300);
  }
  const result = await session.run(`
    const calc = window.__tovalsCalculation;
    const api = window.__tovals.handle.univerAPI;
    const sheet = api.getActiveWorkbook().getActiveSheet();
    const tables = sheet.getSheet().getConfig().tables ?? [];
    sheet.getRange('E2').setValue({ f: '=SUM(' + (tables[0]?.name ?? 'none') + '[Hours])' });
    const settle = async () => {
      await new Promise((r) => setTimeout(r, 0));
      await calc.whenSettled();
    };
    await settle();
    const made = tables.map((t) => [t.name, t.ref, t.columns.map((c) => c.name)]);
    const total = sheet.getRange('E2').getValue();
    // A row inserted inside the table stretches it, in the engine and in the record the file keeps.
    sheet.insertRows(3, 1);
    await settle();
    sheet.getRange('C4').setValue(10);
    await settle();
    const stretched = [sheet.getSheet().getConfig().tables[0].ref, sheet.getRange('E2').getValue()];
    // The header typed over renames the column: the formula reading it follows.
    sheet.getRange('C2').setValue('Time');
    await settle();
    sheet.getRange('C3').setValue(4);
    await settle();
    const renamed = [sheet.getRange('E2').getFormula(), sheet.getRange('E2').getValue(), sheet.getSheet().getConfig().tables[0].columns.map((c) => c.name)];
    // A column inserted inside: a new ColumnN, and Time stays on its cells (the formula moves to F2).
    sheet.insertColumns(2, 1);
    await settle();
    const widened = [sheet.getSheet().getConfig().tables[0].ref, sheet.getSheet().getConfig().tables[0].columns.map((c) => c.name), sheet.getRange('F2').getValue()];
    const saved = (await window.__tovals.operations.saveWorkbookToPath(api, args[0], () => {})).ok;
    return { tables: made, total, stretched, renamed, widened, saved };`, [output]);
  fs.mkdirSync('test-results', { recursive: true });
  fs.writeFileSync(path.join('test-results', 'app-insert-table.png'), captureWindow(TITLE));
  assert.deepEqual(result, { tables: [['Table2', 'B2:C4', ['Who', 'Hours']]], total: 8, stretched: ['B2:C5', 18], renamed: ['=SUM(Table2[Time])', 19, ['Who', 'Time']], widened: ['B2:D5', ['Who', 'Column1', 'Time'], 19], saved: true });
  const entries = zipEntries(fs.readFileSync(output));
  const table = [...entries].find(([name, data]) => /^xl\/tables\/table\d+\.xml$/.test(name) && data.toString('utf8').includes('Table2'));
  assert.ok(table, 'the table is in the file');
  assert.match(table[1].toString('utf8'), /ref="B2:D5"[\s\S]*<tableColumn [^>]*name="Who"[\s\S]*name="Column1"[\s\S]*name="Time"/);
});
