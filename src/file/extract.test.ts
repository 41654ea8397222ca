import { describe, expect, test, vi } from 'vitest';
import { extractSnapshot } from './extract';
import type { WorkbookSnapshot } from './snapshot-types';

function facadeSaving(record: unknown) {
  return { getActiveWorkbook: () => ({ getId: () => 'wb-never-loaded', save: () => structuredClone(record) }) };
}

describe('the live workbook in the file form', () => {
  test('a tab colour the component holds as "#rrggbb" is written as ARGB; other texts stay', () => {
    const record: WorkbookSnapshot = {
      sheets: { a: { tabColor: '#00b050' }, b: { tabColor: 'FF112233' }, c: { tabColor: '' }, d: {} },
    };
    const sheets = extractSnapshot(facadeSaving(record))?.sheets ?? {};
    expect(Object.values(sheets).map((sheet) => sheet.tabColor)).toEqual(['FF00B050', 'FF112233', '', undefined]);
  });

  test('no workbook, or one that cannot be saved, gives nothing', () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(extractSnapshot({ getActiveWorkbook: () => null })).toBeUndefined();
    const failing = {
      getActiveWorkbook: () => ({
        getId: () => 'x',
        save: () => {
          throw new Error('boom');
        },
      }),
    };
    expect(extractSnapshot(failing)).toBeUndefined();
    expect(logged).toHaveBeenCalledTimes(1);
    logged.mockRestore();
  });
});
