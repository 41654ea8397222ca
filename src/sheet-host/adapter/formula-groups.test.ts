import { describe, expect, test } from 'vitest';
import type { SheetSnapshot } from '../../file/snapshot-types';
import { formulaParts, GROUP_ID_PREFIX, groupFormulas, moveFormula, spellOutComponentGroups, ungroupFormulas } from './formula-groups';

function sheetOf(cells: Record<string, string | { f?: string; si?: string; v?: unknown }>): SheetSnapshot {
  const cellData: Record<number, Record<number, Record<string, unknown>>> = {};
  for (const [ref, cell] of Object.entries(cells)) {
    const column = ref.charCodeAt(0) - 65;
    const row = Number(ref.slice(1)) - 1;
    cellData[row] ??= {};
    cellData[row][column] = typeof cell === 'string' ? { f: cell } : { ...cell };
  }
  return { id: 's1', name: 'Sheet1', cellData } as unknown as SheetSnapshot;
}

function cell(sheet: SheetSnapshot, ref: string): Record<string, unknown> | undefined {
  const rows = sheet.cellData as unknown as Record<number, Record<number, Record<string, unknown>>>;
  return rows[Number(ref.slice(1)) - 1]?.[ref.charCodeAt(0) - 65];
}

describe('which formulas move with their cell', () => {
  test.each([
    ['=D5*E5', '=D6*E6', 1, 0],
    ['=$A$1+B2', '=$A$1+C3', 1, 1],
    ['=A$1+$B2', '=B$1+$B3', 1, 1],
    ['=SUM(A1:B10)/2', '=SUM(A3:B12)/2', 2, 0],
    ["='My Sheet'!A1&\"A1\"", "='My Sheet'!A2&\"A1\"", 1, 0],
    ['=Sheet2!C3*1E5', '=Sheet2!C4*1E5', 1, 0],
    ['=IF(A1>0,TRUE,LOG10(A1))', '=IF(A2>0,TRUE,LOG10(A2))', 1, 0],
    ['=_xlfn.CONCAT(A1, " x")', '=_xlfn.CONCAT(A2, " x")', 1, 0],
  ])('%s moved is %s', (formula, moved, rows, columns) => {
    const parts = formulaParts(formula);
    expect(parts).not.toBeNull();
    expect(moveFormula(parts!, rows, columns)).toBe(moved);
    expect(moveFormula(parts!, 0, 0)).toBe(formula);
  });

  test.each([
    '=ROW()+A1',
    '=OFFSET(A1,1,1)',
    '=INDIRECT("A"&B1)',
    '=SUM(A:A)',
    '=SUM(1:1)',
    '=Rate*A1',
    '=Table1[Amount]',
    '=[1]Sheet1!A1',
    '=a1*2',
    '=A01+1',
    '=#REF!+A1',
    '=A1#',
    '=@A1:A3',
    '="open',
    '=XFE1+1',
  ])('%s is left alone', (formula) => {
    expect(formulaParts(formula)).toBeNull();
  });

  test('a reference moved off the grid gives nothing', () => {
    expect(moveFormula(formulaParts('=A2+1')!, -2, 0)).toBeNull();
  });
});

describe('grouping a sheet and taking the groups apart again', () => {
  test('a filled-down column becomes one group and comes back exactly as it was', () => {
    const file = {
      F1: '=D1*E1', F2: '=D2*E2', F3: '=D3*E3',
      G1: '=F1+$A$1', G2: '=F2+$A$1',
      H1: '=ROW()', H2: '=ROW()',
      I1: { f: '=A1', si: 'own', v: 1 }, I2: { si: 'own', v: 2 },
      J5: { v: 7 },
    };
    const sheet = sheetOf(file);
    expect(groupFormulas(sheet)).toBe(3);
    expect(cell(sheet, 'F1')).toEqual({ f: '=D1*E1', si: `${GROUP_ID_PREFIX}0` });
    expect(cell(sheet, 'F3')).toEqual({ si: `${GROUP_ID_PREFIX}0` });
    expect(cell(sheet, 'G2')).toEqual({ si: `${GROUP_ID_PREFIX}1` });
    // Position functions and the file's own groups are not touched.
    expect(cell(sheet, 'H2')).toEqual({ f: '=ROW()' });
    expect(cell(sheet, 'I2')).toEqual({ si: 'own', v: 2 });

    const live = sheet.cellData;
    const liveF3 = cell(sheet, 'F3');
    const saved = { ...sheet };
    ungroupFormulas(saved);
    expect(saved.cellData).toEqual(sheetOf(file).cellData);
    // The live workbook's cells are not changed by a save.
    expect(sheet.cellData).toBe(live);
    expect(cell(sheet, 'F3')).toBe(liveF3);
    expect(liveF3).toEqual({ si: `${GROUP_ID_PREFIX}0` });
  });

  test('after edits, a group takes its text from the last of its cells that has one', () => {
    const sheet = sheetOf({
      F1: { f: '=D1*E1', si: `${GROUP_ID_PREFIX}0` },
      F2: { f: '=D2+E2', si: `${GROUP_ID_PREFIX}0` },
      F3: { si: `${GROUP_ID_PREFIX}0`, v: 3 },
      F4: { f: '=9' },
    });
    ungroupFormulas(sheet);
    expect(cell(sheet, 'F1')).toEqual({ f: '=D1*E1' });
    expect(cell(sheet, 'F2')).toEqual({ f: '=D2+E2' });
    expect(cell(sheet, 'F3')).toEqual({ f: '=D3+E3', v: 3 });
    expect(cell(sheet, 'F4')).toEqual({ f: '=9' });
  });

  test('a group whose text the program cannot move asks the component', () => {
    const sheet = sheetOf({ B1: { f: '=Rate*A1', si: `${GROUP_ID_PREFIX}4` }, B2: { si: `${GROUP_ID_PREFIX}4` } });
    const asked: unknown[] = [];
    ungroupFormulas(sheet, (formula, rows, columns) => {
      asked.push([formula, rows, columns]);
      return '=Rate*A2';
    });
    expect(asked).toEqual([['=Rate*A1', 1, 0]]);
    expect(cell(sheet, 'B2')).toEqual({ f: '=Rate*A2' });
  });

  test('a sheet that already uses the program\'s group ids is left ungrouped', () => {
    const sheet = sheetOf({ A1: '=B1', A2: '=B2', C1: { f: '=1', si: `${GROUP_ID_PREFIX}9` } });
    expect(groupFormulas(sheet)).toBe(0);
    expect(cell(sheet, 'A2')).toEqual({ f: '=B2' });
  });

  test('for a .xlsx save, the cells of the component\'s own groups get their text and keep their ids', () => {
    const sheet = sheetOf({
      B1: { f: '=A1*2', si: 'Ab3xYz', v: 2 }, B2: { si: 'Ab3xYz', v: 4 }, B3: { si: 'Ab3xYz', v: 6 },
      C1: { f: '=Rate*A1', si: 'q', v: 1 }, C2: { si: 'q', v: 2 },
      D1: '=A1',
    });
    const live = cell(sheet, 'B2');
    const saved = { ...sheet };
    spellOutComponentGroups(saved, (formula, rows, columns) => (formula === '=Rate*A1' && rows === 1 && columns === 0 ? '=Rate*A2' : null));
    expect(cell(saved, 'B2')).toEqual({ si: 'Ab3xYz', v: 4, f: '=A2*2' });
    expect(cell(saved, 'B3')).toEqual({ si: 'Ab3xYz', v: 6, f: '=A3*2' });
    expect(cell(saved, 'C2')).toEqual({ si: 'q', v: 2, f: '=Rate*A2' });
    expect(cell(saved, 'B1')).toBe(cell(sheet, 'B1'));
    expect(cell(saved, 'D1')).toEqual({ f: '=A1' });
    expect(live).toEqual({ si: 'Ab3xYz', v: 4 });
  });
});

