import { describe, expect, it } from 'vitest';
import { newTable, parseRangeText, rangeText, renamedByHeaders, shiftedTableRef, tableAt, tableNameProblem, tablesAfterStructure } from './sheet-tables';

describe('a table made from the selection', () => {
  const header: Record<number, string> = { 1: 'Item', 2: ' Units ', 3: '', 4: 'item' };
  const range = { startRow: 2, endRow: 6, startColumn: 1, endColumn: 4 };

  it('takes its column names from the first row, and the first free TableN name', () => {
    const made = newTable(range, (column) => header[column] ?? '', ['Table1', 'table3'], []);
    expect(made).toEqual({
      table: {
        name: 'Table2', displayName: 'Table2', ref: 'B3:E7', headerRowCount: 1, totalsRowCount: 0,
        // A blank or repeated header (in any letter case) gets the writers' ColumnN.
        columns: [{ id: 1, name: 'Item' }, { id: 2, name: 'Units' }, { id: 3, name: 'Column3' }, { id: 4, name: 'Column4' }],
      },
    });
  });

  it.each([
    ['a single row', { ...range, endRow: 2 }, /header row and at least one row/],
    ['a range over another table', range, /overlaps table Old/],
  ])('is refused over %s', (_what, selection, message) => {
    const old = { name: 'Old', displayName: 'Old', ref: 'E7:F9', columns: [] };
    const made = newTable(selection, () => 'x', [], [old]);
    expect('error' in made && made.error).toMatch(message);
  });

  it.each([
    ['A1:C5', { startRow: 0, endRow: 4, startColumn: 0, endColumn: 2 }],
    ['$AB$10', { startRow: 9, endRow: 9, startColumn: 27, endColumn: 27 }],
    ['C5:A1', { startRow: 0, endRow: 4, startColumn: 0, endColumn: 2 }],
  ])('reads and writes its ref %s', (text, parsed) => {
    expect(parseRangeText(text)).toEqual(parsed);
    expect(parseRangeText(rangeText(parsed))).toEqual(parsed);
  });
  it('reads no other ref text', () => expect(parseRangeText('Sheet1!A1')).toBeNull());
});

describe("a table's ref after rows or columns inserted and deleted", () => {
  // B3:D8: header row 3 (index 2), data to row 8 (index 7).
  it.each([
    ['rows inserted above it move it', true, 1, 2, 'B5:D10'],
    ['rows inserted at its header move it', true, 2, 1, 'B4:D9'],
    ['rows inserted inside stretch it', true, 5, 3, 'B3:D11'],
    ['rows inserted below leave it', true, 8, 4, 'B3:D8'],
    ['rows deleted inside shrink it', true, 4, -2, 'B3:D6'],
    ['rows deleted over its top cut it there', true, 1, -3, 'B2:D5'],
    ['all its rows deleted leave nothing', true, 2, -6, null],
    ['a column inserted before it moves it', false, 0, 1, 'C3:E8'],
    ['a column deleted inside shrinks it', false, 2, -1, 'B3:C8'],
  ])('%s', (_what, rows, at, count, expected) => {
    expect(shiftedTableRef('B3:D8', rows, at, count)).toBe(expected);
  });

  it('a sheet list follows a mutation, gone tables dropped; one that moves nothing is kept as it is', () => {
    const tables = [{ name: 'A', displayName: 'A', ref: 'A1:B3', columns: [] }, { name: 'B', displayName: 'B', ref: 'A6:B9', columns: [] }];
    const rows = (startRow: number, endRow: number) => ({ startRow, endRow, startColumn: 0, endColumn: 99 });
    expect(tablesAfterStructure(tables, 'sheet.mutation.remove-rows', rows(0, 2)).map((t) => t.ref)).toEqual(['A3:B6']);
    expect(tablesAfterStructure(tables, 'sheet.mutation.insert-row', rows(20, 21))).toBe(tables);
    expect(tablesAfterStructure(tables, 'sheet.mutation.set-row-hidden', rows(0, 2))).toBe(tables);
  });

  it('columns inserted inside get the first free ColumnN, deleted ones take their names along', () => {
    const sales = { name: 'Sales', displayName: 'Sales', ref: 'B1:D9', columns: [{ id: 1, name: 'Item' }, { id: 2, name: 'Column1' }, { id: 3, name: 'Price' }] };
    const columns = (startColumn: number, endColumn: number) => ({ startRow: 0, endRow: 999, startColumn, endColumn });
    const names = (list: { columns: { id: number; name: string }[]; ref: string }[]) => list.map((t) => [t.ref, t.columns.map((c) => `${c.id}:${c.name}`)]);
    expect(names(tablesAfterStructure([sales], 'sheet.mutation.insert-col', columns(2, 3)))).toEqual([['B1:F9', ['1:Item', '4:Column2', '5:Column3', '2:Column1', '3:Price']]]);
    expect(names(tablesAfterStructure([sales], 'sheet.mutation.insert-col', columns(1, 1)))).toEqual([['C1:E9', ['1:Item', '2:Column1', '3:Price']]]);
    expect(names(tablesAfterStructure([sales], 'sheet.mutation.remove-col', columns(3, 4)))).toEqual([['B1:C9', ['1:Item', '2:Column1']]]);
  });
});

describe('header cells typed over', () => {
  const table = { name: 'Sales', displayName: 'Sales', ref: 'B2:D5', headerRowCount: 1, columns: [{ id: 1, name: 'Item' }, { id: 2, name: 'Units' }, { id: 3, name: 'Price' }] };
  const headers = (texts: Record<string, string>) => (row: number, column: number) => texts[`${row},${column}`] ?? '';

  it('rename the columns whose header changed; a blank or repeated one becomes ColumnN', () => {
    const now = headers({ '1,1': 'Item', '1,2': 'Qty', '1,3': 'item' });
    expect(renamedByHeaders([table], [[1, 2], [1, 3]], now)).toEqual([{
      index: 0,
      table: { ...table, columns: [{ id: 1, name: 'Item' }, { id: 2, name: 'Qty' }, { id: 3, name: 'Column3' }] },
      columns: [['Units', 'Qty'], ['Price', 'Column3']],
    }]);
  });

  it.each([
    ['a cell below the header', [[2, 2]]],
    ['a header cell given the name it had', [[1, 2]]],
    ['a cell beside the table', [[1, 4]]],
  ])('rename nothing for %s', (_what, cells) => {
    const now = headers({ '1,1': 'Item', '1,2': 'Units', '1,3': 'Price', '2,2': 'Qty', '1,4': 'Note' });
    expect(renamedByHeaders([table], cells as [number, number][], now)).toEqual([]);
  });
});

describe('a table renamed', () => {
  it.each([
    ['Sales_2024', null],
    ['_hidden.v2', null],
    ['Über', null],
    ['2024Sales', /starts with a letter/],
    ['My Sales', /starts with a letter/],
    ['AB12', /reads as a cell/],
    ['R1C1', /reads as a cell/],
    ['c', /reads as a cell/],
    ['ORDERS', /exists/],
    ['x'.repeat(256), /255/],
  ])('%s', (name, problem) => {
    const found = tableNameProblem(name, ['Orders']);
    if (problem === null) expect(found).toBeNull();
    else expect(found).toMatch(problem);
  });

  it('is the table holding the cell', () => {
    const tables = [{ name: 'A', displayName: 'A', ref: 'B2:C4', columns: [] }, { name: 'B', displayName: 'B', ref: 'E1:E9', columns: [] }];
    expect([tableAt(tables, 3, 2)?.name, tableAt(tables, 0, 4)?.name, tableAt(tables, 0, 1)]).toEqual(['A', 'B', null]);
  });
});
