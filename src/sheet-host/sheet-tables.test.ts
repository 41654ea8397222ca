import { describe, expect, it } from 'vitest';
import { newTable, parseRangeText, rangeText } from './sheet-tables';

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
