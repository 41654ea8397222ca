import { describe, expect, test } from 'vitest';
import { hasOwnSizes, sheetIndexForScope } from './load-rules';
import { hyperlinksOfSheet, prepareRecordForXlsx, rangeText, validationEntries } from './save-prepare';
import type { SheetSnapshot, WorkbookSnapshot } from './snapshot-types';

function linkCell(...urls: string[]) {
  return { p: { body: { dataStream: 'x\r\n', customRanges: urls.map((url) => ({ startIndex: 0, endIndex: 0, properties: { url } })) } } };
}

describe('links found in rich text', () => {
  test.each([
    ['Sheet2!B4', { external: false, location: 'Sheet2!B4' }],
    ['_data.v2!A1', { external: false, location: '_data.v2!A1' }],
    ['mailto:ana@example.com', { external: true }],
    ['https://example.com/a!b', { external: true }],
    ['2024!A1', { external: true }],
  ])('%s is %o', (url, kind) => {
    const sheet: SheetSnapshot = { cellData: { 3: { 1: linkCell(url) } } };
    expect(hyperlinksOfSheet(sheet)).toEqual([{ row: 3, column: 1, url, ...kind }]);
  });

  test('every non-empty link of every cell is taken; plain cells give none', () => {
    const sheet: SheetSnapshot = { cellData: { 0: { 0: { v: 1 }, 2: linkCell('', 'https://a.example', 'https://b.example') } } };
    expect(hyperlinksOfSheet(sheet).map((link) => link.url)).toEqual(['https://a.example', 'https://b.example']);
  });
});

describe('validation entries for the writer', () => {
  test('rules become entries with A1 ranges; unwritten types and rules without ranges are dropped', () => {
    const rules = [
      {
        uid: 'a', type: 'list', formula1: '"Yes,No"', formula2: '', operator: 'between', errorStyle: 'stop',
        ranges: [{ startRow: 1, endRow: 3, startColumn: 1, endColumn: 2 }, { startRow: 9, endRow: 9, startColumn: 0, endColumn: 0 }],
        allowBlank: true, showErrorMessage: true, showInputMessage: false, promptTitle: 'Choose a value',
      },
      { uid: 'b', type: 'checkbox', ranges: [{ startRow: 0, endRow: 0, startColumn: 0, endColumn: 0 }] },
      { uid: 'c', type: 'whole', formula1: '1', ranges: [] },
      { uid: 'd', type: 'decimal', formula1: '0.5', formula2: '2', ranges: [{ startRow: 0, endRow: 0, startColumn: 5, endColumn: 5 }] },
    ];
    expect(validationEntries(rules)).toEqual([
      {
        type: 'list', sqref: 'B2:C4 A10:A10', allowBlank: true, showInputMessage: false, showErrorMessage: true, formula1: '"Yes,No"', formula2: '',
        errorStyle: 'stop', promptTitle: 'Choose a value',
      },
      { type: 'decimal', sqref: 'F1:F1', formula1: '0.5', formula2: '2' },
    ]);
  });

  test('the operator, error style and messages travel with the rule; unknown values do not', () => {
    const range = { startRow: 0, endRow: 0, startColumn: 0, endColumn: 0 };
    const rules = [
      { type: 'whole', operator: 'greaterThan', errorStyle: 'warning', errorTitle: 'Too small', error: 'Enter 1 or more', promptTitle: 'Count', promptText: 'How many?', ranges: [range], formula1: '0' },
      { type: 'date', operator: 'sideways', errorStyle: 2, ranges: [range], formula1: '1' },
      { type: 'list', operator: 'between', ranges: [range], formula1: '"a,b"' },
    ];
    expect(validationEntries(rules)).toEqual([
      { type: 'whole', sqref: 'A1:A1', formula1: '0', operator: 'greaterThan', errorStyle: 'warning', errorTitle: 'Too small', error: 'Enter 1 or more', promptTitle: 'Count', prompt: 'How many?' },
      { type: 'date', sqref: 'A1:A1', formula1: '1' },
      { type: 'list', sqref: 'A1:A1', formula1: '"a,b"' },
    ]);
  });

  test('reversed ends are written from the start corner', () => {
    expect(rangeText({ startRow: 4, endRow: 2, startColumn: 27, endColumn: 1 })).toBe('AB5:AB5');
  });
});

describe('preparing a saved record for XLSX', () => {
  function saved(): WorkbookSnapshot {
    return {
      id: 'w',
      sheets: {
        a: { id: 'a', cellData: { 0: { 0: linkCell('https://x.example') } }, protection: { locked: true, rawAttrs: ' sheet="1" objects="1"' } },
        b: { id: 'b', hyperlinks: [{ row: 0, column: 0, url: 'https://kept.example', external: true }], protection: { locked: false, rawAttrs: '' } },
        c: { id: 'c', protection: { locked: true } },
      },
      resources: [
        {
          name: 'SHEET_FILTER_PLUGIN',
          data: JSON.stringify({
            a: { ref: { startRow: 0, endRow: 9, startColumn: 0, endColumn: 2, extra: 1 }, filterColumns: [{ colId: 1, filters: { filters: ['x'] } }], cachedFilteredOut: [3] },
            b: { ref: { startRow: 0 } },
            gone: { ref: { startRow: 0, endRow: 1, startColumn: 0, endColumn: 0 } },
          }),
        },
        { name: 'SHEET_CONDITIONAL_FORMATTING_PLUGIN', data: JSON.stringify({ a: [], b: [{ cfId: 'r' }] }) },
        { name: 'SHEET_DATA_VALIDATION_PLUGIN', data: 'oops' },
      ],
      definedNames: [
        { name: 'Total', formulaOrRefString: 'a!$A$1' },
        { name: '', formulaOrRefString: 'a!$A$2' },
        { name: 'Empty', formulaOrRefString: '' },
      ],
    };
  }

  test('features reach each sheet by id in the shapes the writer reads', () => {
    const record = saved();
    prepareRecordForXlsx(record);
    const { a, b, c } = record.sheets as Record<string, SheetSnapshot>;
    expect(a.hyperlinks).toEqual([{ row: 0, column: 0, url: 'https://x.example', external: true }]);
    expect(b.hyperlinks).toEqual([{ row: 0, column: 0, url: 'https://kept.example', external: true }]);
    expect(a.autoFilter).toEqual({ ref: { startRow: 0, endRow: 9, startColumn: 0, endColumn: 2 }, filterColumns: [{ colId: 1, filters: { filters: ['x'] } }] });
    expect(b.autoFilter).toBeUndefined();
    expect(a.conditionalFormatting).toBeUndefined();
    expect(b.conditionalFormatting).toEqual([{ cfId: 'r' }]);
    expect(a.protection).toEqual({ locked: true, rawAttrs: ' sheet="1" objects="1"' });
    expect('protection' in b).toBe(false);
    expect(c.protection).toEqual({ locked: true, rawAttrs: '' });
    expect(record.definedNames).toEqual([{ name: 'Total', formulaOrRefString: 'a!$A$1' }]);
    expect(a.dataValidations).toBeUndefined();
    expect(Object.keys(record.sheets ?? {})).toEqual(['a', 'b', 'c']);
  });

  test('a record without names or resources gets an empty name list and nothing else', () => {
    const record: WorkbookSnapshot = { sheets: { a: { id: 'a' } } };
    prepareRecordForXlsx(record);
    expect(record).toEqual({ sheets: { a: { id: 'a' } }, definedNames: [] });
  });
});

describe('load decisions', () => {
  test.each([
    [{ sheets: { a: {} } }, false],
    [{ sheets: { a: {}, b: { rowData: {} } } }, true],
    [{ sheets: { a: { columnData: { 0: { w: 50 } } } } }, true],
    [{ sheets: { a: { defaultRowHeight: 0 } } }, false],
    [{ sheets: { a: { defaultRowHeight: 20 } } }, true],
    [{}, false],
  ])('%o has its own sizes: %s', (record, expected) => {
    expect(hasOwnSizes(record as WorkbookSnapshot)).toBe(expected);
  });

  test.each([
    [1, 2, 0],
    [2, 2, 1],
    [3, 2, null],
    [0, 2, null],
    [undefined, 2, null],
    ['1', 2, null],
  ])('a name scoped to sheet %o of %d goes to tab %o', (localSheetId, count, index) => {
    expect(sheetIndexForScope(localSheetId, count)).toBe(index);
  });
});
