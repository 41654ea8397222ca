import { describe, expect, test } from 'vitest';
import { readSplashHold } from './boot';
import { readPrintOptions, writePrintOptions } from './print-options';

function storage(entries: Record<string, string>) {
  const data = new Map(Object.entries(entries));
  return {
    data,
    getItem: (key: string) => data.get(key) ?? null,
    setItem: (key: string, value: string) => void data.set(key, value),
  };
}

const broken = {
  getItem: () => {
    throw new Error('denied');
  },
  setItem: () => {
    throw new Error('denied');
  },
};

describe('print options', () => {
  test.each([
    [{}, { showTitle: true, showGrid: false }],
    [{ 'tovals.print.showTitle': '0', 'tovals.print.showGrid': '1' }, { showTitle: false, showGrid: true }],
    [{ 'tovals.print.showTitle': 'yes', 'tovals.print.showGrid': 'true' }, { showTitle: false, showGrid: false }],
  ])('stored %o reads as %o', (entries, expected) => {
    expect(readPrintOptions(storage(entries))).toEqual(expected);
  });

  test('unreadable storage gives the defaults and a failed write is ignored', () => {
    expect(readPrintOptions(broken)).toEqual({ showTitle: true, showGrid: false });
    expect(readPrintOptions(null)).toEqual({ showTitle: true, showGrid: false });
    expect(() => writePrintOptions(broken, { showTitle: false, showGrid: true })).not.toThrow();
  });

  test('both keys are written on every change and read back the same', () => {
    const store = storage({});
    writePrintOptions(store, { showTitle: false, showGrid: true });
    expect(Object.fromEntries(store.data)).toEqual({ 'tovals.print.showTitle': '0', 'tovals.print.showGrid': '1' });
    expect(readPrintOptions(store)).toEqual({ showTitle: false, showGrid: true });
  });
});

describe('splash hold flag', () => {
  test.each([
    [{}, '', false],
    [{ __orva_toval_hold: '1' }, '', true],
    [{ __orva_toval_hold: 'true' }, '', false],
    [{}, '?hold=1', true],
    [{}, '?hold=0', false],
  ])('storage %o and query %o -> %s', (entries, search, expected) => {
    expect(readSplashHold(storage(entries), search)).toBe(expected);
  });

  test('unreadable storage means no hold', () => {
    expect(readSplashHold(broken, '')).toBe(false);
  });
});
