import { describe, expect, it } from 'vitest';
import { chartDialogHint, chartDialogResult } from './ChartDialog';

describe('chart dialog answers', () => {
  it.each([
    ['  a1:b5 ', ' Sales ', { chartType: 'line', title: 'Sales', range: 'a1:b5' }],
    ['B5:A1', '', { chartType: 'line', title: '', range: 'B5:A1' }],
    ['AA10:ab200', '', { chartType: 'line', title: '', range: 'AA10:ab200' }],
  ])('%j applies', (range, title, expected) => {
    expect(chartDialogResult('line', range, title)).toEqual(expected);
  });

  it.each(['A1', '', 'A1:B', 'Sheet1!A1:B5', 'A1 :B5', '1:5', 'A:B'])('%j keeps the dialog open', (range) => {
    expect(chartDialogResult('bar', range, 'x')).toBeNull();
  });

  it.each([
    ['Sheet1', 'First column on Sheet1 = categories.'],
    ['', 'First column on this sheet = categories.'],
  ])('hint for %j', (name, hint) => {
    expect(chartDialogHint(name)).toBe(hint);
  });
});
