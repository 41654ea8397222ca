import { describe, expect, it } from 'vitest';
import { cellAddress } from './cell-address';

describe('cellAddress', () => {
  it.each([
    [0, 0, 'A1'],
    [9, 27, 'AB10'],
    [0, 25, 'Z1'],
    [0, 26, 'AA1'],
    [4, 51, 'AZ5'],
    [0, 52, 'BA1'],
    [0, 701, 'ZZ1'],
    [0, 702, 'AAA1'],
    [199, 31, 'AF200'],
    [1048575, 16383, 'XFD1048576'],
  ])('row %i, column %i is %s', (row, column, expected) => {
    expect(cellAddress(row, column)).toBe(expected);
  });
});
