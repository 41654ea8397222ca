import { describe, expect, test } from 'vitest';
import { columnLetters, lettersToColumn } from './a1';
import { DEFAULT_CHART_RANGE, defaultChartRange, parseChartRange } from './chart-range';
import { initialSizePx, sizeRangeLabel } from './size-dialog';

describe('column letters', () => {
  test.each([
    [0, 'A'],
    [25, 'Z'],
    [26, 'AA'],
    [51, 'AZ'],
    [52, 'BA'],
    [701, 'ZZ'],
    [702, 'AAA'],
  ])('%i <-> %s', (column, letters) => {
    expect(columnLetters(column)).toBe(letters);
    expect(lettersToColumn(letters)).toBe(column);
  });
});

describe('size dialog', () => {
  const span = { startRow: 4, endRow: 9, startColumn: 1, endColumn: 3 };

  test('labels name the first and last selected column or row, even when they are the same', () => {
    expect(sizeRangeLabel('column', span)).toBe('Selected columns: B–D');
    expect(sizeRangeLabel('row', span)).toBe('Selected rows: 5–10');
    expect(sizeRangeLabel('column', { startRow: 0, endRow: 0, startColumn: 27, endColumn: 27 })).toBe('Selected columns: AB–AB');
    expect(sizeRangeLabel('row', { startRow: 0, endRow: 0, startColumn: 0, endColumn: 0 })).toBe('Selected rows: 1–1');
  });

  test.each([
    [72, 72],
    [0, 100],
    [-5, 100],
    [Number.NaN, 100],
    [undefined, 100],
    ['80', 100],
  ])('initial size from a measured %o is %i', (measured, expected) => {
    expect(initialSizePx(measured)).toBe(expected);
  });
});

describe('chart range', () => {
  test.each([
    ['B2:D9', 'B2:D9'],
    ['b2:d9', 'B2:D9'],
    ['A1', DEFAULT_CHART_RANGE],
    ['', DEFAULT_CHART_RANGE],
    [null, DEFAULT_CHART_RANGE],
    ['Sheet1!A1:B2', DEFAULT_CHART_RANGE],
    ['A:C', DEFAULT_CHART_RANGE],
  ])('the selection %o proposes %s', (selection, expected) => {
    expect(defaultChartRange(selection)).toBe(expected);
  });

  test('a typed range is trimmed, upper-cased and made 0-based with inclusive ends', () => {
    expect(parseChartRange('  b2:aa10 ')).toEqual({ startRow: 1, endRow: 9, startColumn: 1, endColumn: 26 });
    expect(parseChartRange('A1:A1')).toEqual({ startRow: 0, endRow: 0, startColumn: 0, endColumn: 0 });
    expect(parseChartRange('A0:B5')).toEqual({ startRow: 0, endRow: 4, startColumn: 0, endColumn: 1 });
  });

  test.each(['B2:A1', 'A5:B1', 'C1:B9', 'A1', 'A1:B', '1A:2B', 'A1-B5', 'A1:B5:C6'])('%s is refused', (text) => {
    expect(parseChartRange(text)).toBeNull();
  });
});
