import { describe, expect, test, vi } from 'vitest';
import { FormulaDataModel } from '@univerjs/engine-formula';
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

  test('the live record is read without a copy of its cells, and what the save writes never reaches the grid', () => {
    const cellData = { 0: { 0: { v: 1 } } };
    const live: WorkbookSnapshot = {
      id: 'wb',
      sheets: { a: { id: 'a', tabColor: '#00b050', cellData, comments: [{ ref: 'A1', text: 'file' }] } },
      resources: [],
    };
    const resources = [{ name: 'SHEET_CONDITIONAL_FORMATTING_PLUGIN', data: '{}' }];
    const save = vi.fn();
    const workbook = {
      getId: () => 'wb',
      save,
      getWorkbook: () => ({ getUnitId: () => 'wb', type: 2, getSnapshot: () => live }),
      _injector: { get: () => ({ getResources: (unitId: string, type: number) => (unitId === 'wb' && type === 2 ? resources : []) }) },
    };
    const out = extractSnapshot({ getActiveWorkbook: () => workbook })!;
    expect(save).not.toHaveBeenCalled();
    expect(out.sheets!.a.cellData).toBe(cellData);
    expect(out.resources).toEqual(resources);
    expect(out.sheets!.a.tabColor).toBe('FF00B050');
    out.sheets!.a.comments!.push({ ref: 'B2', text: 'typed' });
    out.tovalsDrawings = {};
    expect(live.sheets!.a.tabColor).toBe('#00b050');
    expect(live.sheets!.a.comments).toEqual([{ ref: 'A1', text: 'file' }]);
    expect(live.resources).toEqual([]);
    expect('tovalsDrawings' in live).toBe(false);
  });

  test('spills the component keeps beside the cells are saved into them, the anchor naming its area', () => {
    const cellData = { 0: { 1: { f: '=A1:A2*2', v: 2, t: 2 } } };
    const live: WorkbookSnapshot = { id: 'wb', sheets: { a: { id: 'a', cellData } }, resources: [] };
    const formulaModel = {
      getArrayFormulaRange: () => ({ wb: { a: { 0: { 1: { startRow: 0, endRow: 1, startColumn: 1, endColumn: 1 } } } } }),
      getArrayFormulaCellData: () => ({ wb: { a: { 1: { 1: { v: 4, t: 2 } } } } }),
    };
    const workbook = {
      getId: () => 'wb',
      save: vi.fn(),
      getWorkbook: () => ({ getUnitId: () => 'wb', type: 2, getSnapshot: () => live }),
      _injector: { get: (id: unknown) => (id === FormulaDataModel ? formulaModel : { getResources: () => [] }) },
    };
    const out = extractSnapshot({ getActiveWorkbook: () => workbook })!;
    expect(out.sheets!.a.cellData).toEqual({ 0: { 1: { f: '=A1:A2*2', v: 2, t: 2, spillRef: 'B1:B2' } }, 1: { 1: { v: 4, t: 2 } } });
    expect(cellData).toEqual({ 0: { 1: { f: '=A1:A2*2', v: 2, t: 2 } } });
  });
});
