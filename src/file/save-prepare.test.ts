import { describe, expect, test } from 'vitest';
import { hasOwnSizes, sheetIndexForScope } from './load-rules';
import type { WorkbookSnapshot } from './snapshot-types';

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
