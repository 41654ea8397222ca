import { describe, expect, test } from 'vitest';
import { fallbackCellPosition, intersects } from './cell-screen-arithmetic';
import type { SheetSnapshot } from '../file/snapshot-types';

const ORIGIN = { left: 0, top: 0 };

describe('cell position from the sheet record', () => {
  test.each([
    ['default sizes, A1', {}, 0, 0, { left: 0, top: 0, width: 110, height: 28 }],
    ['default sizes, AA10', {}, 9, 26, { left: 26 * 110, top: 9 * 28, width: 110, height: 28 }],
    ['explicit column widths before the cell', { columnData: { 0: { w: 50 }, 2: { w: 200 } } }, 0, 3, { left: 50 + 110 + 200, top: 0, width: 110, height: 28 }],
    ['explicit width of the cell itself', { columnData: { 1: { w: 75 } } }, 0, 1, { left: 110, top: 0, width: 75, height: 28 }],
    ['row heights: record, then sheet default', { defaultRowHeight: 20, rowData: { 1: { h: 40 } } }, 3, 0, { left: 0, top: 20 + 40 + 20, width: 110, height: 20 }],
    ['sheet default column width', { defaultColumnWidth: 88 }, 0, 2, { left: 176, top: 0, width: 88, height: 28 }],
    ['hidden rows and columns before the cell take no room', { rowData: { 0: { hd: 1 } }, columnData: { 0: { hd: 1, w: 90 } } }, 2, 2, { left: 110, top: 28, width: 110, height: 28 }],
    ['sizes after the cell do not count', { columnData: { 5: { w: 10 } }, rowData: { 9: { h: 99 } } }, 1, 1, { left: 110, top: 28, width: 110, height: 28 }],
    ['nonsense sizes fall back to the defaults', { columnData: { 0: { w: -4 } }, rowData: { 0: { h: Number.NaN } } }, 1, 1, { left: 110, top: 28, width: 110, height: 28 }],
  ] as [string, Partial<SheetSnapshot>, number, number, object][])('%s', (_name, sheet, row, column, expected) => {
    expect(fallbackCellPosition(sheet, row, column, ORIGIN)).toEqual(expected);
  });

  test.each([
    ['hidden row', { rowData: { 3: { hd: 1 } } }, 3, 0],
    ['hidden column', { columnData: { 2: { hd: 1 } } }, 0, 2],
    ['negative index', {}, -1, 0],
    ['fractional index', {}, 1.5, 0],
  ] as [string, Partial<SheetSnapshot>, number, number][])('no position for a %s', (_name, sheet, row, column) => {
    expect(fallbackCellPosition(sheet, row, column, ORIGIN)).toBeNull();
  });

  test('the default origin sits after the row and column headers', () => {
    expect(fallbackCellPosition({}, 0, 0)).toEqual({ left: 46, top: 80, width: 110, height: 28 });
  });

  test('a cell far down a sheet with few records is found without walking every row', () => {
    const rect = fallbackCellPosition({ rowData: { 10: { h: 128 } } }, 999_999, 0, ORIGIN);
    expect(rect?.top).toBe(999_999 * 28 + 100);
  });
});

describe('overlap of boxes', () => {
  const pane = { left: 100, top: 100, width: 200, height: 100 };
  test.each([
    ['inside', { left: 120, top: 120, width: 10, height: 10 }, true],
    ['partly over the left edge', { left: 50, top: 120, width: 60, height: 10 }, true],
    ['touching the right edge only', { left: 300, top: 120, width: 10, height: 10 }, false],
    ['above', { left: 120, top: 0, width: 10, height: 100 }, false],
  ])('%s', (_name, box, expected) => {
    expect(intersects(box, pane)).toBe(expected);
  });
});
