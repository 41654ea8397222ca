import { describe, expect, test } from 'vitest';
import type { SheetSnapshot } from '../../file/snapshot-types';
import { cutMergesToExtent, restoreCutMerges } from './merges';

const range = (startRow: number, endRow: number, startColumn: number, endColumn: number) => ({ startRow, endRow, startColumn, endColumn });

describe('merges past the sheet', () => {
  test.each([
    ['the whole grid is cut to the sheet', range(0, 1048575, 0, 16383), range(0, 199, 0, 31)],
    ['whole columns', range(0, 1048575, 2, 3), range(0, 199, 2, 3)],
    ['whole rows', range(5, 6, 0, 16383), range(5, 6, 0, 31)],
    ['a merge inside the sheet stays', range(1, 2, 1, 2), range(1, 2, 1, 2)],
    ['a merge starting past the sheet stays', range(250, 260, 0, 1), range(250, 260, 0, 1)],
  ])('%s', (_, merge, expected) => {
    const sheet: SheetSnapshot = { rowCount: 200, columnCount: 32, mergeData: [merge] };
    cutMergesToExtent(sheet);
    expect(sheet.mergeData).toEqual([expected]);
  });

  test('a cut merge the user left alone is saved as the file had it; one the user changed is saved as it is', () => {
    const whole = range(0, 1048575, 0, 16383);
    const rows = range(5, 6, 0, 16383);
    const sheet: SheetSnapshot = { rowCount: 200, columnCount: 32, mergeData: [whole, rows, range(1, 2, 1, 2)] };
    const cut = cutMergesToExtent(sheet);
    expect(cut.map(({ file }) => file)).toEqual([whole, rows]);
    const saved: SheetSnapshot = { mergeData: [range(0, 199, 0, 31), range(5, 7, 0, 31), range(1, 2, 1, 2)] };
    restoreCutMerges(saved, cut);
    expect(saved.mergeData).toEqual([whole, range(5, 7, 0, 31), range(1, 2, 1, 2)]);
  });

  test('sheets without an extent or merges are left as they are', () => {
    const sheet: SheetSnapshot = { mergeData: [range(0, 1048575, 0, 16383)] };
    expect(cutMergesToExtent(sheet)).toEqual([]);
    expect(sheet.mergeData).toEqual([range(0, 1048575, 0, 16383)]);
    expect(cutMergesToExtent({ rowCount: 10, columnCount: 10 })).toEqual([]);
  });
});
