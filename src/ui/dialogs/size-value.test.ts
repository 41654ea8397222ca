import { describe, expect, it } from 'vitest';
import { initialSizeValue, parseSizeInput } from './size-value';

describe('size dialog Apply', () => {
  it.each([
    ['7', null],
    ['7.6', null],
    ['7.99', null],
    ['8', 8],
    ['8.4', 8],
    ['8.5', 9],
    ['110', 110],
    ['2000', 2000],
    ['2500', 2500],
    [' 42 ', 42],
    ['', null],
    ['  ', null],
    ['abc', null],
    ['12px', null],
    ['-20', null],
    ['Infinity', null],
    ['1e3', 1000],
  ])('%j -> %j', (text, expected) => {
    expect(parseSizeInput(text)).toBe(expected);
  });
});

describe('size dialog initial value', () => {
  it.each([
    [110, 110],
    [27.6, 28],
    [0, 100],
    [0.4, 100],
    [Number.NaN, 100],
    [Number.POSITIVE_INFINITY, 100],
    [-5, 100],
  ])('%d px starts as %d', (px, expected) => {
    expect(initialSizeValue(px)).toBe(expected);
  });
});
