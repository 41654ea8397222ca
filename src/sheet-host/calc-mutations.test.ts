import { describe, expect, it } from 'vitest';
import { mutationOutcome, type ComponentCell, type DefinedNames, type WorkbookReader } from './calc-mutations';

// A workbook as the grid holds it after a mutation: cells by "sheet!row,column".
function reader(cells: Record<string, ComponentCell>, size = { rows: 4, columns: 2 }, grouped: Record<string, string> = {}): WorkbookReader {
  return {
    cell: (sheet, row, column) => cells[`${sheet}!${row},${column}`],
    formulaText: (sheet, row, column) => grouped[`${sheet}!${row},${column}`],
    columnCount: () => size.columns,
    rowCount: () => size.rows,
  };
}

const edits = (outcome: ReturnType<typeof mutationOutcome>) => (outcome.kind === 'edits' ? outcome.edits : outcome);

describe('cells written by the component', () => {
  const book = reader({
    's1!0,0': { v: 5, t: 2 },
    's1!0,1': { f: '=A1*2', v: 10 },
    's1!1,0': { v: '007', t: 1 },
    's1!1,1': { si: 'g1', v: 3 },
    's1!2,0': { p: { body: { dataStream: 'rich\r\n' } } },
    's1!2,1': { v: '' },
    's1!3,0': { v: true, t: 3 },
  }, undefined, { 's1!1,1': '=A2+1' });
  const written = (row: number, column: number, cell: ComponentCell | null) =>
    edits(mutationOutcome({ id: 'sheet.mutation.set-range-values', params: { subUnitId: 's1', cellValue: { [row]: { [column]: cell } } } }, book));

  it.each([
    ['a number', 0, 0, { op: 'set', sheet: 's1', row: 0, column: 0, v: 5, t: 2 }],
    // Formulas the user writes are dynamic arrays: a range they give spills.
    ['a formula, whatever its cached value', 0, 1, { op: 'formula', sheet: 's1', row: 0, column: 1, f: '=A1*2', dynamic: true }],
    ['text that looks like a number stays text', 1, 0, { op: 'set', sheet: 's1', row: 1, column: 0, v: '007', t: 1 }],
    ["a grouped formula, by its text at its own place", 1, 1, { op: 'formula', sheet: 's1', row: 1, column: 1, f: '=A2+1', dynamic: true }],
    ['rich text, as its plain text', 2, 0, { op: 'set', sheet: 's1', row: 2, column: 0, v: 'rich', t: 1 }],
    ['an emptied cell', 2, 1, { op: 'clear', sheet: 's1', row: 2, column: 1 }],
    ['a boolean', 3, 0, { op: 'set', sheet: 's1', row: 3, column: 0, v: true, t: 3 }],
    ['a cell no longer there', 3, 1, { op: 'clear', sheet: 's1', row: 3, column: 1 }],
  ])('%s', (_what, row, column, expected) => {
    // The cell record written is only the trigger: what counts is the cell as the grid now holds it.
    expect(written(row, column, { v: 'ignored' })).toEqual([expected]);
  });

  it('a write of styles alone, and the results of a calculation, are no edits', () => {
    expect(written(0, 0, { s: 'bold' } as ComponentCell)).toEqual([]);
    const result = mutationOutcome(
      { id: 'sheet.mutation.set-range-values', params: { subUnitId: 's1', cellValue: { 0: { 1: { v: 12 } } } } },
      book,
      { onlyLocal: true, fromFormula: true, applyFormulaCalculationResult: true },
    );
    expect(edits(result)).toEqual([]);
  });
});

describe('structure', () => {
  const empty = reader({});
  const rows = { startRow: 3, endRow: 5, startColumn: 0, endColumn: 19 };
  const columns = { startRow: 0, endRow: 99, startColumn: 1, endColumn: 1 };
  it.each([
    ['sheet.mutation.insert-row', { subUnitId: 's1', range: rows }, [{ op: 'insertRows', sheet: 's1', at: 3, count: 3 }]],
    ['sheet.mutation.remove-rows', { subUnitId: 's1', range: rows }, [{ op: 'deleteRows', sheet: 's1', at: 3, count: 3 }]],
    ['sheet.mutation.insert-col', { subUnitId: 's1', range: columns }, [{ op: 'insertColumns', sheet: 's1', at: 1, count: 1 }]],
    ['sheet.mutation.remove-col', { subUnitId: 's1', range: columns }, [{ op: 'deleteColumns', sheet: 's1', at: 1, count: 1 }]],
    ['sheet.mutation.remove-sheet', { subUnitId: 's2' }, [{ op: 'removeSheet', sheet: 's2' }]],
    ['sheet.mutation.set-worksheet-name', { subUnitId: 's2', name: 'Data' }, [{ op: 'renameSheet', sheet: 's2', name: 'Data' }]],
    ['sheet.mutation.set-worksheet-row-height', { subUnitId: 's1', ranges: [rows] }, []],
    ['sheet.mutation.add-worksheet-merge', { subUnitId: 's1', ranges: [rows] }, []],
  ])('%s', (id, params, expected) => {
    expect(edits(mutationOutcome({ id, params }, empty))).toEqual(expected);
  });

  it('a new sheet comes with the cells it was copied with', () => {
    const copy = reader({ 's9!0,0': { v: 1 }, 's9!0,1': { f: '=A1+1' } });
    const outcome = mutationOutcome(
      { id: 'sheet.mutation.insert-sheet', params: { index: 1, sheet: { id: 's9', name: 'Sheet1 (2)', cellData: { 0: { 0: { v: 1 }, 1: { f: '=A1+1' } } } } } },
      copy,
    );
    expect(edits(outcome)).toEqual([
      { op: 'addSheet', sheet: 's9', name: 'Sheet1 (2)' },
      { op: 'set', sheet: 's9', row: 0, column: 0, v: 1 },
      { op: 'formula', sheet: 's9', row: 0, column: 1, f: '=A1+1' },
    ]);
  });

  it('sheets put in another order, or a mutation of an unexpected shape, load the workbook again', () => {
    expect(mutationOutcome({ id: 'sheet.mutation.set-worksheet-order', params: { subUnitId: 's1', order: 0 } }, empty).kind).toBe('reload');
    expect(mutationOutcome({ id: 'sheet.mutation.insert-row', params: { subUnitId: 's1' } }, empty).kind).toBe('reload');
  });
});

describe('cells moved by the component', () => {
  // After the move: rows 0..3 hold what the grid now shows.
  const moved = reader({ 's1!0,0': { v: 'b' }, 's1!1,0': { v: 'c' }, 's1!2,0': { v: 'a' }, 's1!2,1': { f: '=A3' } });

  it('rows dragged down: every row between the old and the new place is sent again, all columns', () => {
    const outcome = mutationOutcome(
      { id: 'sheet.mutation.move-rows', params: { subUnitId: 's1', sourceRange: { startRow: 0, endRow: 0 }, targetRange: { startRow: 3, endRow: 3 } } },
      moved,
    );
    const list = edits(outcome) as { row: number; column: number; op: string }[];
    expect(list.map((edit) => `${edit.row},${edit.column}:${edit.op}`)).toEqual([
      '0,0:set', '0,1:clear', '1,0:set', '1,1:clear', '2,0:set', '2,1:formula', '3,0:clear', '3,1:clear',
    ]);
  });

  it('a sort sends its range in the new order, and a cut and paste both its sides', () => {
    const sorted = edits(mutationOutcome(
      { id: 'sheet.mutation.reorder-range', params: { subUnitId: 's1', range: { startRow: 0, endRow: 2, startColumn: 0, endColumn: 0 }, order: { 0: 2, 1: 0, 2: 1 } } },
      moved,
    ));
    expect(sorted).toEqual([
      { op: 'set', sheet: 's1', row: 0, column: 0, v: 'b' },
      { op: 'set', sheet: 's1', row: 1, column: 0, v: 'c' },
      { op: 'set', sheet: 's1', row: 2, column: 0, v: 'a' },
    ]);
    const pasted = edits(mutationOutcome(
      { id: 'sheet.mutation.move-range', params: { from: { subUnitId: 's1', value: { 3: { 0: null } } }, to: { subUnitId: 's1', value: { 2: { 1: { f: '=A3' } } } } } },
      moved,
    ));
    expect(pasted).toEqual([
      { op: 'clear', sheet: 's1', row: 3, column: 0 },
      { op: 'formula', sheet: 's1', row: 2, column: 1, f: '=A3', dynamic: true },
    ]);
  });
});

describe('defined names', () => {
  it('a name set, renamed, moved to a sheet and removed', () => {
    const names: DefinedNames = new Map();
    const empty = reader({});
    const set = (name: string, localSheetId: string) =>
      edits(mutationOutcome({ id: 'formula.mutation.set-defined-name', params: { id: 'n1', name, formulaOrRefString: '=Sheet1!$A$1', localSheetId } }, empty, undefined, names));
    expect(set('Rate', 'AllDefaultWorkbook')).toEqual([{ op: 'setName', name: 'Rate', text: 'Sheet1!$A$1', scope: undefined }]);
    expect(set('Tax', 'AllDefaultWorkbook')).toEqual([
      { op: 'removeName', name: 'Rate', scope: undefined },
      { op: 'setName', name: 'Tax', text: 'Sheet1!$A$1', scope: undefined },
    ]);
    expect(set('Tax', 's1')).toEqual([
      { op: 'removeName', name: 'Tax', scope: undefined },
      { op: 'setName', name: 'Tax', text: 'Sheet1!$A$1', scope: 's1' },
    ]);
    const removed = mutationOutcome({ id: 'formula.mutation.remove-defined-name', params: { id: 'n1', name: 'Tax' } }, empty, undefined, names);
    expect(edits(removed)).toEqual([{ op: 'removeName', name: 'Tax', scope: 's1' }]);
  });
});
