import { describe, expect, it } from 'vitest';
import { createFormulaDataMemo, leavesFormulasAsTheyAre, type FormulaDataByUnit } from './formula-data-memo';

const formulas = { 1: { 2: { f: '=A2*2' } }, 4: { 0: { f: '', si: 'g', x: 0, y: 1 } } };

describe('whether an edit leaves the formulas as they are', () => {
  it.each([
    ['values typed over values', { 0: { 0: { v: 7 } }, 9: { 3: { v: 'x', s: 'st', t: 1 } } }, true],
    ['a formula\'s result written back', { 1: { 2: { v: 14, t: 2 } } }, true],
    ['a style over a formula cell', { 1: { 2: { s: { bl: 1 } } } }, true],
    ['a value cell deleted', { 0: { 0: null } }, true],
    ['nothing', {}, true],
    ['a value typed, clearing the formula fields of a cell that has none', { 0: { 0: { v: 8, f: null, si: null, ref: null } } }, true],
    ['a value typed over a formula', { 1: { 2: { v: 8, f: null, si: null } } }, false],
    ['a value typed over a grouped cell', { 4: { 0: { v: 8, si: null } } }, false],
    ['a formula typed', { 0: { 0: { f: '=1+1', v: 2 } } }, false],
    ['a formula taken away', { 1: { 2: { f: null, v: 3 } } }, false],
    ['a group given', { 0: { 0: { si: 'g' } } }, false],
    ['an array range given', { 0: { 0: { ref: 'A1:B2' } } }, false],
    ['a formula cell deleted', { 1: { 2: null } }, false],
    ['a grouped cell deleted', { 4: { 0: undefined } }, false],
    ['a cell that is not a record', { 0: { 0: 5 } }, false],
    ['no cells at all', null, false],
  ])('%s', (_name, cellValue, expected) => {
    expect(leavesFormulasAsTheyAre(cellValue, formulas)).toBe(expected);
  });
});

describe('kept formula data', () => {
  function counted() {
    let builds = 0;
    const build = (): FormulaDataByUnit => {
      builds += 1;
      return { wb: { s1: formulas } };
    };
    return { build, builds: () => builds };
  }
  const edit = (cellValue: unknown, subUnitId = 's1') => ({ id: 'sheet.mutation.set-range-values', params: { unitId: 'wb', subUnitId, cellValue } });

  it('is kept through value edits and recalculations, and worked out again after any other change', () => {
    const memo = createFormulaDataMemo();
    const { build, builds } = counted();
    const take = (layout = 'wb:s1') => memo.take(layout, build, () => true);
    const first = take();
    memo.noteMutation(edit({ 0: { 0: { v: 1 } } }));
    memo.noteMutation({ id: 'formula.mutation.set-formula-calculation-start', params: {} });
    memo.noteMutation({ id: 'formula.mutation.set-array-formula-data', params: { arrayFormulaRange: { wb: { s1: {} } }, arrayFormulaCellData: {} } });
    memo.noteMutation(edit({ 1: { 2: { v: 2 } } }));
    expect(take()).toBe(first);
    expect(builds()).toBe(1);

    for (const change of [
      edit({ 0: { 0: { f: '=B1' } } }),
      edit({ 1: { 2: null } }),
      { id: 'sheet.mutation.insert-row', params: { unitId: 'wb', subUnitId: 's1' } },
      { id: 'formula.mutation.set-array-formula-data', params: { arrayFormulaRange: { wb: { s1: { 0: { 0: { startRow: 0, endRow: 1, startColumn: 0, endColumn: 0 } } } } } } },
    ]) {
      memo.noteMutation(change);
      take();
    }
    expect(builds()).toBe(5);
    // Another layout of workbooks and sheets (one opened, a sheet added) is worked out afresh.
    take('wb:s1,s2');
    expect(builds()).toBe(6);
  });

  it('keeps nothing where array formulas are about', () => {
    const memo = createFormulaDataMemo();
    const { build, builds } = counted();
    memo.take('wb:s1', build, () => false);
    memo.take('wb:s1', build, () => false);
    expect(builds()).toBe(2);
  });
});
