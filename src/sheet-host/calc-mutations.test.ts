import { describe, expect, it } from 'vitest';
import { mutationOutcome, newMemory, type ComponentCell, type WorkbookReader } from './calc-mutations';

// A workbook as the grid holds it after a mutation: cells by "sheet!row,column"; rows shown hidden, and
// the sheet's filter range.
function reader(
  cells: Record<string, ComponentCell>,
  size = { rows: 4, columns: 2 },
  grouped: Record<string, string> = {},
  rows: { hidden?: number[]; filter?: { startRow: number; endRow: number } | null } = {},
): WorkbookReader {
  return {
    cell: (sheet, row, column) => cells[`${sheet}!${row},${column}`],
    formulaText: (sheet, row, column) => grouped[`${sheet}!${row},${column}`],
    columnCount: () => size.columns,
    rowCount: () => size.rows,
    rowHidden: (_sheet, row) => rows.hidden?.includes(row) ?? false,
    filterRange: () => rows.filter ?? null,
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

describe('number formats, which results that read the cells take', () => {
  const patterns: Record<string, string> = { 's1!0,0': 'm/d/yyyy', 's1!0,1': '0%' };
  const book: WorkbookReader = { ...reader({ 's1!0,0': { v: 45306, t: 2 } }), pattern: (sheet, row, column) => patterns[`${sheet}!${row},${column}`] ?? '' };
  const format = (row: number, column: number, pattern: string) => ({ op: 'format', sheet: 's1', row, column, pattern });

  it('a typed value with its style, a style alone, a format set and one removed', () => {
    const typed = mutationOutcome({ id: 'sheet.mutation.set-range-values', params: { subUnitId: 's1', cellValue: { 0: { 0: { v: 45306, s: 'x' } } } } }, book);
    expect(edits(typed)).toEqual([{ op: 'set', sheet: 's1', row: 0, column: 0, v: 45306, t: 2 }, format(0, 0, 'm/d/yyyy')]);
    const styled = mutationOutcome({ id: 'sheet.mutation.set-range-values', params: { subUnitId: 's1', cellValue: { 1: { 1: { s: null } } } } }, book);
    expect(edits(styled)).toEqual([format(1, 1, '')]);
    const set = mutationOutcome(
      { id: 'sheet.mutation.set.numfmt', params: { subUnitId: 's1', values: { a: { ranges: [{ startRow: 0, endRow: 0, startColumn: 0, endColumn: 1 }] } }, refMap: {} } },
      book,
    );
    expect(edits(set)).toEqual([format(0, 0, 'm/d/yyyy'), format(0, 1, '0%')]);
    const removed = mutationOutcome({ id: 'sheet.mutation.remove.numfmt', params: { subUnitId: 's1', ranges: [{ startRow: 2, endRow: 2, startColumn: 0, endColumn: 0 }] } }, book);
    expect(edits(removed)).toEqual([format(2, 0, '')]);
  });

  it('a cell cut and pasted takes its format along', () => {
    const moved = mutationOutcome(
      { id: 'sheet.mutation.move-range', params: { from: { subUnitId: 's1', value: { 2: { 0: null } } }, to: { subUnitId: 's1', value: { 0: { 0: { v: 45306 } } } } } },
      book,
    );
    expect(edits(moved)).toEqual([{ op: 'clear', sheet: 's1', row: 2, column: 0 }, format(2, 0, ''), { op: 'set', sheet: 's1', row: 0, column: 0, v: 45306, t: 2 }, format(0, 0, 'm/d/yyyy')]);
  });

  it('a format over whole columns loads the workbook again rather than listing every cell', () => {
    const outcome = mutationOutcome(
      { id: 'sheet.mutation.set.numfmt', params: { subUnitId: 's1', values: { a: { ranges: [{ startRow: 0, endRow: 1048575, startColumn: 0, endColumn: 0 }] } } } },
      book,
    );
    expect(outcome.kind).toBe('reload');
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
    const names = newMemory();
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

describe('rows hidden and shown', () => {
  const ranges = [{ startRow: 2, endRow: 5, startColumn: 0, endColumn: 9 }, { startRow: 8, endRow: 8, startColumn: 0, endColumn: 9 }];
  // Rows 2, 3 and 5 hidden now (by hand or by the filter, the grid tells them apart for the engine).
  const shown = reader({}, { rows: 12, columns: 10 }, {}, { hidden: [2, 3, 5] });
  it.each([
    ['sheet.mutation.set-row-hidden'],
    ['sheet.mutation.set-row-visible'],
  ])('%s sends each range as the grid now shows it', (id) => {
    expect(edits(mutationOutcome({ id, params: { subUnitId: 's1', ranges } }, shown))).toEqual([
      { op: 'setRowsHidden', sheet: 's1', first: 2, last: 5, hidden: [[2, 3], [5, 5]] },
      { op: 'setRowsHidden', sheet: 's1', first: 8, last: 8, hidden: [] },
    ]);
  });

  it("the sheet's filter: its rows below the header, then the rows it covered before once it goes", () => {
    const memory = newMemory();
    const filtered = (id: string, filter: { startRow: number; endRow: number } | null, hidden: number[]) =>
      edits(mutationOutcome({ id, params: { unitId: 'wb', subUnitId: 's1' } }, reader({}, { rows: 12, columns: 10 }, {}, { hidden, filter }), undefined, memory));
    // The first change of a filter the file brought: every row of the sheet, since its old range is not known here.
    expect(filtered('sheet.mutation.set-filter-criteria', { startRow: 1, endRow: 6 }, [3])).toEqual([
      { op: 'setFilter', sheet: 's1', first: 2, last: 6 },
      { op: 'setRowsHidden', sheet: 's1', first: 0, last: 11, hidden: [[3, 3]] },
    ]);
    expect(filtered('sheet.mutation.set-filter-criteria', { startRow: 1, endRow: 6 }, [3, 4])).toEqual([
      { op: 'setFilter', sheet: 's1', first: 2, last: 6 },
      { op: 'setRowsHidden', sheet: 's1', first: 2, last: 6, hidden: [[3, 4]] },
    ]);
    // Moved away from its old rows: both sets of rows, apart.
    expect(filtered('sheet.mutation.set-filter-range', { startRow: 8, endRow: 10 }, [9])).toEqual([
      { op: 'setFilter', sheet: 's1', first: 9, last: 10 },
      { op: 'setRowsHidden', sheet: 's1', first: 2, last: 6, hidden: [] },
      { op: 'setRowsHidden', sheet: 's1', first: 9, last: 10, hidden: [[9, 9]] },
    ]);
    expect(filtered('sheet.mutation.remove-filter', null, [])).toEqual([
      { op: 'setFilter', sheet: 's1' },
      { op: 'setRowsHidden', sheet: 's1', first: 9, last: 10, hidden: [] },
    ]);
  });
});

describe('gestures that move or write cells', () => {
  // After each gesture the grid holds A1 = 1, A2 = =A1*2 (moved down by an insert), B1:B3 a filled group.
  const after = reader(
    { 's1!1,0': { f: '=A1*2' }, 's1!0,1': { f: '=A1+1', si: 'g' }, 's1!1,1': { si: 'g' }, 's1!2,1': { si: 'g' } },
    { rows: 4, columns: 2 },
    { 's1!1,1': '=A2+1', 's1!2,1': '=A3+1' },
  );
  const formulas = (list: unknown) => (list as { op: string; row: number; column: number; f?: string }[]).map((e) => `${e.row},${e.column}:${e.op}${e.f ? ` ${e.f}` : ''}`);
  it.each([
    // Insert cells shifting down (or right, or deleting them): the component moves the cells below.
    ['cells inserted, the rest shifted down', 'sheet.mutation.move-range',
      { from: { subUnitId: 's1', value: { 0: { 0: { f: '=A1*2' } } } }, to: { subUnitId: 's1', value: { 1: { 0: { f: '=A1*2' } } } } },
      ['0,0:clear', '1,0:formula =A1*2']],
    // Dragging the fill handle writes the group's members with their id only.
    ['a formula filled down', 'sheet.mutation.set-range-values',
      { subUnitId: 's1', cellValue: { 1: { 1: { si: 'g' } }, 2: { 1: { si: 'g' } } } },
      ['1,1:formula =A2+1', '2,1:formula =A3+1']],
    // A cut pasted onto another sheet: the emptied cells and the written ones, each on its sheet.
    ['cut and pasted to another sheet', 'sheet.mutation.move-range',
      { from: { subUnitId: 's2', value: { 3: { 1: null } } }, to: { subUnitId: 's1', value: { 0: { 1: { f: '=A1+1' } } } } },
      ['3,1:clear', '0,1:formula =A1+1']],
  ])('%s', (_what, id, params, expected) => {
    expect(formulas(edits(mutationOutcome({ id, params }, after)))).toEqual(expected);
  });
});

describe('tables made, changed and taken back in the window', () => {
  const table = (name: string, ref: string, columns: string[], extra: object = {}) => ({ name, displayName: name, ref, columns: columns.map((n, i) => ({ id: i + 1, name: n })), ...extra });
  const sales = table('Sales', 'A1:C9', ['Item', 'Q1', 'Q2']);
  const orders = table('Table1', 'E1:F3', ['Who', 'Units']);
  const outcome = (before: object[], tables: object[]) =>
    edits(mutationOutcome({ id: 'sheet.mutation.tovals-set-tables', params: { unitId: 'wb', subUnitId: 's1', tables, before, renamed: [['table1', 'Staff']] } }, reader({})));
  it.each([
    ['a table added beside one left alone', [sales], [sales, orders],
      [{ op: 'setTable', sheet: 's1', name: 'Table1', ref: 'E1:F3', columns: ['Who', 'Units'], headerRows: 1, totalsRows: 0 }]],
    ['its undo', [sales, orders], [sales], [{ op: 'removeTable', name: 'Table1' }]],
    ['a table resized with a total row', [orders], [table('Table1', 'E1:F4', ['Who', 'Units'], { totalsRowCount: 1 })],
      [{ op: 'setTable', sheet: 's1', name: 'Table1', ref: 'E1:F4', columns: ['Who', 'Units'], headerRows: 1, totalsRows: 1, was: 'Table1' }]],
    ['a table renamed, its column too', [orders], [table('Staff', 'E1:F3', ['Who', 'Qty'])],
      [{ op: 'setTable', sheet: 's1', name: 'Staff', ref: 'E1:F3', columns: ['Who', 'Qty'], headerRows: 1, totalsRows: 0, was: 'table1' }]],
  ])('%s', (_what, before, tables, expected) => {
    expect(outcome(before, tables)).toEqual(expected);
  });
});
