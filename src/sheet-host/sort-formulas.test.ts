import { LexerTreeBuilder } from '@univerjs/engine-formula';
import { describe, expect, it } from 'vitest';
import { createSortMender, formulasBefore, sortedFormulaWrites, type MoveText, type ReorderParams } from './sort-formulas';

type Cell = { v?: unknown; f?: string | null; si?: string | null };
type Cells = Map<string, Cell>;

const lexer = new LexerTreeBuilder();
const move: MoveText = (text, rows) => lexer.moveFormulaRefOffset(text, 0, rows);

// A grouped member's text as the component's formula model gives it: its anchor's text moved.
function textAt(cells: Cells, row: number, column: number): string | null {
  const cell = cells.get(`${row},${column}`);
  if (cell?.f) return cell.f;
  if (!cell?.si) return null;
  for (const [key, other] of cells) {
    if (other.si !== cell?.si || !other.f) continue;
    const [r, c] = key.split(',').map(Number);
    return lexer.moveFormulaRefOffset(other.f, column - c, row - r);
  }
  return null;
}

const sheetOf = (cells: Cells) => ({
  getCellRaw: (row: number, column: number) => cells.get(`${row},${column}`),
  getCellMatrix: () => ({
    forValue: (visit: (row: number, column: number, cell: Cell) => void) => {
      for (const [key, cell] of cells) visit(Number(key.split(',')[0]), Number(key.split(',')[1]), cell);
    },
  }),
});

// The component's reorder (records moved as they are), then the mend: the grid as both leave it.
function sort(cells: Cells, params: ReorderParams, mender = createSortMender(move)): Cells {
  mender.before(params, sheetOf(cells), (row, column) => textAt(cells, row, column));
  const after = new Map(cells);
  for (const [to, from] of Object.entries(params.order)) {
    for (let column = params.range.startColumn; column <= params.range.endColumn; column += 1) {
      const moved = cells.get(`${from},${column}`);
      if (moved) after.set(`${to},${column}`, moved);
      else after.delete(`${to},${column}`);
    }
  }
  for (const [row, columns] of Object.entries(mender.after(params))) {
    for (const [column, write] of Object.entries(columns)) {
      const { si: _si, ...kept } = after.get(`${row},${column}`) ?? {};
      after.set(`${row},${column}`, { ...kept, f: write.f });
    }
  }
  return after;
}

const texts = (cells: Cells) => Object.fromEntries([...cells].filter(([key]) => textAt(cells, ...(key.split(',').map(Number) as [number, number]))).map(([key]) => [key, textAt(cells, ...(key.split(',').map(Number) as [number, number]))]));
const range = { startRow: 0, endRow: 2, startColumn: 0, endColumn: 1 };
// Rows 0..2 sorted so that the old row 2 comes first: row now -> row it came from.
const params: ReorderParams = { unitId: 'wb', subUnitId: 's1', range, order: { 0: 2, 1: 0, 2: 1 } };

describe('formulas moved by a sort', () => {
  it('read the rows they moved to, as if copied; absolute references and references elsewhere stay put', () => {
    const cells: Cells = new Map([
      ['0,0', { v: 3 }], ['0,1', { f: '=A1*2' }],
      ['1,0', { v: 1 }], ['1,1', { f: '=SUM($A$1:A2)+D1' }],
      ['2,0', { v: 2 }], ['2,1', { f: '=A3&$C$9' }],
    ]);
    expect(texts(sort(cells, params))).toEqual({
      '0,1': '=A1&$C$9',
      '1,1': '=A2*2',
      '2,1': '=SUM($A$1:A3)+D2',
    });
  });

  it('a reference moved above the first row becomes #REF!, as a copy there would', () => {
    const cells: Cells = new Map([['2,1', { f: '=A1' }], ['0,1', { f: '=A3' }]]);
    expect(texts(sort(cells, params))['0,1']).toBe('=#REF!');
  });

  it('a group whose anchor moved falls apart, every member keeping the formula it showed', () => {
    // B1:B3 and B6 one group anchored at B1; B6 is outside the sorted rows.
    const cells: Cells = new Map([
      ['0,1', { f: '=A1*2', si: 'g' }], ['1,1', { si: 'g' }], ['2,1', { si: 'g' }], ['5,1', { si: 'g' }],
      ['0,0', { v: 3 }], ['1,0', { v: 1 }], ['2,0', { v: 2 }],
    ]);
    const after = sort(cells, params);
    expect(texts(after)).toEqual({ '0,1': '=A1*2', '1,1': '=A2*2', '2,1': '=A3*2', '5,1': '=A6*2' });
    expect([...after.values()].some((cell) => cell.si)).toBe(false);
  });

  it('undoing the sort (the reverse reorder) gives back the texts, even one a move pushed off the sheet', () => {
    const cells: Cells = new Map([['0,1', { f: '=A1*2' }], ['1,1', { f: '=$A2+B$9' }], ['2,1', { f: '=SUM(A1:A3)' }]]);
    const reverse: ReorderParams = { ...params, order: { 2: 0, 0: 1, 1: 2 } };
    const mender = createSortMender(move);
    const sorted = sort(cells, params, mender);
    expect(texts(sorted)['0,1']).toBe('=SUM(#REF!)');
    const undone = sort(sorted, reverse, mender);
    expect(texts(undone)).toEqual(texts(cells));
    // Redone: the same as the first time; a second reverse is a sort of its own.
    expect(texts(sort(undone, params, mender))).toEqual(texts(sorted));
  });

  it('a formula typed between a sort and its reverse is moved back as it is, not replaced by the one from before', () => {
    const cells: Cells = new Map([['0,1', { f: '=A1*2' }], ['1,1', { f: '=A2*3' }], ['2,1', { f: '=SUM(A1:A3)' }]]);
    const reverse: ReorderParams = { ...params, order: { 2: 0, 0: 1, 1: 2 } };
    const mender = createSortMender(move);
    const sorted = sort(cells, params, mender);
    sorted.set('1,1', { f: '=A2+100' });  // typed over what came from row 0
    const back = texts(sort(sorted, reverse, mender));
    expect(back).toEqual({ '0,1': '=A1+100', '1,1': '=A2*3', '2,1': '=SUM(A1:A3)' });
  });

  it('rows left in place and ranges without formulas write nothing', () => {
    const cells: Cells = new Map([['0,1', { f: '=A1' }], ['1,0', { v: 1 }]]);
    const before = formulasBefore(sheetOf(cells), { ...params, order: { 0: 0, 1: 2, 2: 1 } }, () => null);
    expect(sortedFormulaWrites({ ...params, order: { 0: 0, 1: 2, 2: 1 } }, before.cells, before.anchors, move)).toEqual({});
  });
});
