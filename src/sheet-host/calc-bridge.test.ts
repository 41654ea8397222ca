// The bridge with the engine's real WebAssembly module in this process (the worker's protocol without
// the worker) and a stand-in for the component's workbook.
import { existsSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { unwrapResult } from '../file/engine-protocol';
import { startEngineCalculation, type GridSide } from './calc-bridge';
import type { CalcPort } from './calc-client';
import type { ComponentCell } from './calc-mutations';
import { parseSpillRef, spillRefText, spillsIntoCells, spillsOutOfCells, type SpillArea } from './adapter/spills';
import type { SheetSnapshot } from '../file/snapshot-types';

const MODULE = path.resolve(__dirname, '../../build/engine-wasm/tovals-engine.js');
const built = existsSync(MODULE);

let engine: Record<string, (...args: unknown[]) => unknown>;
beforeAll(async () => {
  if (!built) return;
  const factory = createRequire(import.meta.url)(MODULE) as (options: object) => Promise<typeof engine>;
  engine = await factory({ wasmBinary: readFileSync(MODULE.replace(/\.js$/, '.wasm')) });
});

const port = (): CalcPort => ({
  call: async <T,>(fn: string, args: unknown[]) => {
    const outcome = unwrapResult(engine[fn](...args), 'envelope');
    if (!outcome.ok) throw new Error(outcome.error);
    return outcome.value as T;
  },
  close: () => {},
});

type Cells = Map<string, ComponentCell>;
type Listener = Parameters<GridSide['onMutation']>[0];

// One workbook "wb" with sheets by id; the test executes mutations on it as the component would.
function grid(sheets: Record<string, Cells>) {
  let listener: Listener = () => {};
  const results: { sheet: string; row: number; column: number; v: unknown }[] = [];
  const spills = new Map<string, unknown>();
  // Rows hidden by hand ("sheet!row"), rows the filter hides, and the filter's range.
  const rows = { hidden: new Set<string>(), filtered: new Set<string>(), filter: null as { startRow: number; endRow: number } | null };
  const areas = new Map<string, string>();
  const side: GridSide = {
    workbook: () => ({
      getSheetBySheetId: (id: string) =>
        sheets[id] && {
          getCellRaw: (row: number, column: number) => sheets[id].get(`${row},${column}`),
          getMaxColumns: () => 10,
          getMaxRows: () => 10,
          getRowRawVisible: (row: number) => !rows.hidden.has(`${id}!${row}`),
          getRowFiltered: (row: number) => rows.filtered.has(`${id}!${row}`),
        },
      getSnapshot: () => snapshot(sheets),
      // Inline styles only, as these tests write them.
      getStyles: () => ({ getStyleByCell: (cell: ComponentCell) => (cell as { s?: { n?: { pattern?: string } } }).s ?? null }),
    }),
    formulaText: () => null,
    filterRange: () => rows.filter,
    writeSpills: (_unit, sheet, cells, anchors = []) => {
      for (const { row, column, value } of cells) {
        if (value) spills.set(`${sheet}!${row},${column}`, value.v);
        else spills.delete(`${sheet}!${row},${column}`);
      }
      for (const { row, column, area } of anchors) {
        if (area) areas.set(`${sheet}!${row},${column}`, spillRefText(area));
        else areas.delete(`${sheet}!${row},${column}`);
      }
    },
    writeResults: (_unit, sheet, cells) => {
      for (const [row, columns] of Object.entries(cells)) {
        for (const [column, cell] of Object.entries(columns)) {
          const key = `${row},${column}`;
          // The component merges a style's keys into the cell's own.
          const before = sheets[sheet].get(key) as (ComponentCell & { s?: object }) | undefined;
          const merged = cell.s ? { ...cell, s: { ...before?.s, ...cell.s } } : cell;
          sheets[sheet].set(key, { ...before, ...merged });
          results.push({ sheet, row: Number(row), column: Number(column), v: cell.v });
        }
      }
    },
    onMutation: (added) => {
      listener = added;
    },
  };
  const write = (sheet: string, row: number, column: number, cell: ComponentCell | null) => {
    if (cell) sheets[sheet].set(`${row},${column}`, cell);
    else sheets[sheet].delete(`${row},${column}`);
    listener({ id: 'sheet.mutation.set-range-values', type: 2, params: { unitId: 'wb', subUnitId: sheet, cellValue: { [row]: { [column]: cell } } } }, undefined);
  };
  const mutate = (id: string, params: object) => listener({ id, type: 2, params: { unitId: 'wb', ...params } }, undefined);
  const value = (sheet: string, row: number, column: number) => sheets[sheet].get(`${row},${column}`)?.v;
  return { side, write, mutate, value, results, sheets, spills, rows, areas };
}

function snapshot(sheets: Record<string, Cells>) {
  const names: Record<string, string> = { s1: 'Sheet1', s2: 'Data' };
  const record: { id: string; sheetOrder: string[]; sheets: Record<string, object> } = { id: 'wb', sheetOrder: Object.keys(sheets), sheets: {} };
  for (const [id, cells] of Object.entries(sheets)) {
    const cellData: Record<string, Record<string, ComponentCell>> = {};
    for (const [key, cell] of cells) {
      const [row, column] = key.split(',');
      (cellData[row] ??= {})[column] = cell;
    }
    record.sheets[id] = { id, name: names[id] ?? id, cellData };
  }
  return record;
}

describe.skipIf(!built)('our calculation beside the grid', () => {
  it('computes at open what has no value, then follows edits, undo included', async () => {
    const book = grid({
      s1: new Map<string, ComponentCell>([
        ['0,0', { v: 2, t: 2 }],
        ['0,1', { f: '=A1*3', v: 6, t: 2 }],
        ['0,2', { f: '=B1+Data!A1' }],
      ]),
      s2: new Map<string, ComponentCell>([['0,0', { v: 10, t: 2 }]]),
    });
    const calc = startEngineCalculation(port(), book.side);
    calc.workbookSent('wb', JSON.stringify(book.side.workbook('wb')!.getSnapshot()));
    await calc.whenSettled();
    expect(book.value('s1', 0, 2)).toBe(16);
    // A cached value is trusted at open: no result written for B1.
    expect(book.results.map((cell) => `${cell.row},${cell.column}`)).toEqual(['0,2']);

    book.write('s1', 0, 0, { v: 5, t: 2 });
    expect(calc.settled()).toBe(false);
    await calc.whenSettled();
    expect([book.value('s1', 0, 1), book.value('s1', 0, 2)]).toEqual([15, 25]);

    // Undo arrives as the mutation that puts the old value back.
    book.write('s1', 0, 0, { v: 2, t: 2 });
    book.write('s2', 0, 0, { v: 1, t: 2 });
    await calc.whenSettled();
    expect(book.value('s1', 0, 2)).toBe(7);

    // The component moving a formula's text writes it again without its value: the value comes back
    // although the engine sees no change.
    book.write('s1', 0, 1, { f: '=A1*3' });
    await calc.whenSettled();
    expect(book.value('s1', 0, 1)).toBe(6);
  });

  it("recalculates everything, cached values included, when the component's calculation is forced", async () => {
    const book = grid({ s1: new Map<string, ComponentCell>([['0,0', { v: 2, t: 2 }], ['0,1', { f: '=A1*3', v: 99, t: 2 }]]) });
    const calc = startEngineCalculation(port(), book.side);
    calc.workbookSent('wb', JSON.stringify(book.side.workbook('wb')!.getSnapshot()));
    await calc.whenSettled();
    expect(book.value('s1', 0, 1)).toBe(99);
    // A start that is not forced names its dirty cells: those come to the engine as their own edits.
    book.mutate('formula.mutation.set-formula-calculation-start', { forceCalculation: false });
    await calc.whenSettled();
    expect(book.value('s1', 0, 1)).toBe(99);
    book.mutate('formula.mutation.set-formula-calculation-start', { forceCalculation: true });
    await calc.whenSettled();
    expect(book.value('s1', 0, 1)).toBe(6);
  });

  it('moves references with inserted rows and renamed sheets, and gives #REF! for deleted ones', async () => {
    const book = grid({
      s1: new Map<string, ComponentCell>([['0,0', { v: 4, t: 2 }], ['1,0', { v: 6, t: 2 }], ['0,1', { f: '=SUM(A1:A2)', v: 10, t: 2 }]]),
      s2: new Map<string, ComponentCell>([['0,0', { f: '=Sheet1!A2*2', v: 12, t: 2 }]]),
    });
    const calc = startEngineCalculation(port(), book.side);
    calc.workbookSent('wb', JSON.stringify(book.side.workbook('wb')!.getSnapshot()));
    await calc.whenSettled();

    // A row inserted between the inputs; the grid moves its cells, then a value lands in the new row.
    const rows = (at: number) => ({ subUnitId: 's1', range: { startRow: at, endRow: at, startColumn: 0, endColumn: 9 } });
    book.sheets.s1 = new Map([['0,0', { v: 4, t: 2 }], ['2,0', { v: 6, t: 2 }], ['0,1', { f: '=SUM(A1:A3)', v: 10, t: 2 }]]);
    book.mutate('sheet.mutation.insert-row', rows(1));
    await calc.whenSettled();
    book.write('s1', 1, 0, { v: 100, t: 2 });
    await calc.whenSettled();
    expect(book.value('s1', 0, 1)).toBe(110);

    book.mutate('sheet.mutation.set-worksheet-name', { subUnitId: 's1', name: 'Inputs' });
    book.write('s1', 2, 0, { v: 1, t: 2 });
    await calc.whenSettled();
    expect(book.value('s2', 0, 0)).toBe(2);

    book.mutate('sheet.mutation.remove-rows', rows(2));
    await calc.whenSettled();
    expect(book.sheets.s2.get('0,0')).toMatchObject({ v: '#REF!', t: 4 });
  });

  it('spills beside the grid, shrinking with their formula, and yielding to what is typed into them', async () => {
    const book = grid({ s1: new Map<string, ComponentCell>([['0,0', { v: 3, t: 2 }], ['0,1', { f: '=SEQUENCE(A1)' }]]) });
    const calc = startEngineCalculation(port(), book.side);
    calc.workbookSent('wb', JSON.stringify(book.side.workbook('wb')!.getSnapshot()));
    await calc.whenSettled();
    expect(book.value('s1', 0, 1)).toBe(1);
    expect([...book.spills]).toEqual([['s1!1,1', 2], ['s1!2,1', 3]]);

    book.write('s1', 0, 0, { v: 2, t: 2 });
    await calc.whenSettled();
    expect([...book.spills]).toEqual([['s1!1,1', 2]]);

    // A value typed into the spill blocks it: the anchor shows #SPILL! and the typed value is not hidden.
    book.write('s1', 1, 1, { v: 'mine', t: 1 });
    await calc.whenSettled();
    expect([book.value('s1', 0, 1), book.value('s1', 1, 1), [...book.spills]]).toEqual(['#SPILL!', 'mine', []]);
  });

  it('gives a result its number format in a cell without one of its own, as the component does', async () => {
    const dated = { n: { pattern: 'mm-dd-yy' } };
    const book = grid({
      s1: new Map<string, ComponentCell>([
        ['0,0', { v: 45301, t: 2, s: dated } as ComponentCell],
        ['0,1', { f: '=DATE(2024,1,15)' }],
        ['1,1', { f: '=A1+7' }],
        ['2,1', { f: '=DATE(2024,1,15)', s: { n: { pattern: '0.00' } } } as ComponentCell],
        ['3,1', { f: '=A1*1' }],
        ['4,1', { f: '=TIME(9,30,0)', s: { bl: 1 } } as ComponentCell],
      ]),
    });
    const style = (row: number, column: number) => (book.sheets.s1.get(`${row},${column}`) as { s?: unknown } | undefined)?.s;
    const calc = startEngineCalculation(port(), book.side);
    calc.workbookSent('wb', JSON.stringify(book.side.workbook('wb')!.getSnapshot()));
    await calc.whenSettled();
    expect([0, 1, 2, 3, 4].map((row) => book.value('s1', row, 1))).toEqual([45306, 45308, 45306, 45301, 19 / 48]);
    expect(style(0, 1)).toEqual({ n: { pattern: 'm/d/yyyy' } });
    expect(style(1, 1)).toEqual(dated);
    // A format the cell has stays; a product of a date is a number; other style keys are kept.
    expect(style(2, 1)).toEqual({ n: { pattern: '0.00' } });
    expect(style(3, 1)).toBeUndefined();
    expect(style(4, 1)).toEqual({ bl: 1, n: { pattern: 'h:mm AM/PM' } });

    // A formula typed later, and one reading a result that took a format.
    book.write('s1', 3, 1, { f: '=NOW()' });
    book.write('s1', 7, 1, { f: '=B2-1' });
    await calc.whenSettled();
    expect(style(3, 1)).toEqual({ n: { pattern: 'm/d/yyyy h:mm' } });
    expect(style(7, 1)).toEqual(dated);

    // A date typed after the open brings its format; a formula reading it takes that.
    book.write('s1', 6, 0, { v: 45000, t: 2, s: { n: { pattern: 'd-mmm' } } } as ComponentCell);
    book.write('s1', 6, 1, { f: '=A7+1' });
    await calc.whenSettled();
    expect(style(6, 1)).toEqual({ n: { pattern: 'd-mmm' } });
  });

  it('totals that skip hidden rows follow rows hidden by hand and by the filter', async () => {
    const units = new Map<string, ComponentCell>([['0,0', { v: 'Units', t: 1 }], ['1,0', { v: 5, t: 2 }], ['2,0', { v: 7, t: 2 }], ['3,0', { v: 11, t: 2 }]]);
    units.set('4,0', { f: '=SUBTOTAL(109,A2:A4)', v: 23, t: 2 });
    units.set('5,0', { f: '=SUBTOTAL(9,A2:A4)', v: 23, t: 2 });
    const book = grid({ s1: units });
    const calc = startEngineCalculation(port(), book.side);
    calc.workbookSent('wb', JSON.stringify(book.side.workbook('wb')!.getSnapshot()));
    await calc.whenSettled();
    const totals = () => [book.value('s1', 4, 0), book.value('s1', 5, 0)];

    book.rows.hidden.add('s1!2');
    book.mutate('sheet.mutation.set-row-hidden', { subUnitId: 's1', ranges: [{ startRow: 2, endRow: 2, startColumn: 0, endColumn: 9 }] });
    await calc.whenSettled();
    expect(totals()).toEqual([16, 23]);

    // A filter over A1:A4 hiding the row of 11: SUBTOTAL 9 skips what a filter hides.
    book.rows.hidden.clear();
    book.mutate('sheet.mutation.set-row-visible', { subUnitId: 's1', ranges: [{ startRow: 2, endRow: 2, startColumn: 0, endColumn: 9 }] });
    book.rows.filter = { startRow: 0, endRow: 3 };
    book.rows.filtered.add('s1!3');
    book.mutate('sheet.mutation.set-filter-criteria', { subUnitId: 's1', col: 0, criteria: {} });
    await calc.whenSettled();
    expect(totals()).toEqual([12, 12]);
    // Opened again from the grid (an edit refused), whose record does not hold what the filter hides.
    book.mutate('sheet.mutation.set-worksheet-name', { subUnitId: 'nowhere', name: 'X' });
    book.write('s1', 1, 0, { v: 6, t: 2 });
    await calc.whenSettled();
    expect(totals()).toEqual([13, 13]);

    book.rows.filter = null;
    book.rows.filtered.clear();
    book.mutate('sheet.mutation.remove-filter', { subUnitId: 's1' });
    await calc.whenSettled();
    expect(totals()).toEqual([24, 24]);
  });

  it('a table made in the window is read by the formulas typed after it', async () => {
    const cells = new Map<string, ComponentCell>([['1,1', { v: 'Who', t: 1 }], ['1,2', { v: 'Hours', t: 1 }], ['2,2', { v: 3, t: 2 }], ['3,2', { v: 5, t: 2 }]]);
    const book = grid({ s1: cells });
    const calc = startEngineCalculation(port(), book.side);
    calc.workbookSent('wb', JSON.stringify(book.side.workbook('wb')!.getSnapshot()));
    await calc.whenSettled();
    const table = { name: 'Table1', displayName: 'Table1', ref: 'B2:C4', headerRowCount: 1, totalsRowCount: 0, columns: [{ id: 1, name: 'Who' }, { id: 2, name: 'Hours' }] };
    book.mutate('sheet.mutation.tovals-set-tables', { subUnitId: 's1', tables: [table], before: [] });
    await calc.whenSettled();
    book.write('s1', 1, 4, { f: '=SUM(Table1[Hours])' });
    await calc.whenSettled();
    expect(book.value('s1', 1, 4)).toBe(8);
  });

  it('a typed range spills, its area is kept for the save, and the saved spill opens as the anchor\'s again', async () => {
    const inputs: [string, ComponentCell][] = [['0,0', { v: 1, t: 2 }], ['1,0', { v: 2, t: 2 }], ['2,0', { v: 3, t: 2 }]];
    const book = grid({ s1: new Map<string, ComponentCell>([...inputs, ['1,3', { f: '=A1:A3' }]]) });
    const calc = startEngineCalculation(port(), book.side);
    calc.workbookSent('wb', JSON.stringify(book.side.workbook('wb')!.getSnapshot()));
    await calc.whenSettled();
    book.write('s1', 0, 1, { f: '=A1:A3*2' });
    await calc.whenSettled();
    // Typed: it spills. From the file (D2): intersected with its row.
    expect([book.value('s1', 0, 1), [...book.spills], [...book.areas]]).toEqual([2, [['s1!1,1', 4], ['s1!2,1', 6]], [['s1!0,1', 'B1:B3']]]);
    expect(book.value('s1', 1, 3)).toBe(2);

    // Saved as the save writes it, then opened as a load prepares it for the component.
    const saved = book.side.workbook('wb')!.getSnapshot() as { sheets: Record<string, SheetSnapshot> };
    const toMatrix = <T,>(entries: Map<string, T>) => {
      const matrix: Record<number, Record<number, T>> = {};
      for (const [key, item] of entries) {
        const [row, column] = key.replace('s1!', '').split(',').map(Number);
        (matrix[row] ??= {})[column] = item;
      }
      return matrix;
    };
    const savedAreas = toMatrix(new Map([...book.areas].map(([key, ref]) => [key, parseSpillRef(ref) as SpillArea])));
    spillsIntoCells(saved.sheets.s1, savedAreas, toMatrix(new Map([...book.spills].map(([key, v]) => [key, { v, t: 2 }]))));
    const text = JSON.stringify(saved);
    const loaded = JSON.parse(text) as { sheets: Record<string, SheetSnapshot> };
    spillsOutOfCells(loaded.sheets.s1);
    const cells = new Map<string, ComponentCell>();
    for (const [row, columns] of Object.entries(loaded.sheets.s1.cellData ?? {})) {
      for (const [column, cell] of Object.entries(columns)) cells.set(`${row},${column}`, cell as ComponentCell);
    }
    const reopened = grid({ s1: cells });
    const again = startEngineCalculation(port(), reopened.side);
    again.workbookSent('wb', text);
    await again.whenSettled();
    expect([reopened.value('s1', 0, 1), [...reopened.spills], [...reopened.areas]]).toEqual([2, [['s1!1,1', 4], ['s1!2,1', 6]], [['s1!0,1', 'B1:B3']]]);
    // Editing the anchor resizes the spill; nothing it left stays behind as a constant.
    reopened.write('s1', 0, 1, { f: '=A1:A2*2' });
    await again.whenSettled();
    expect([[...reopened.spills], reopened.sheets.s1.get('2,1'), [...reopened.areas]]).toEqual([[['s1!1,1', 4]], undefined, [['s1!0,1', 'B1:B2']]]);
  });

  it('an edit the engine refuses loads the workbook again from the grid', async () => {
    const book = grid({ s1: new Map<string, ComponentCell>([['0,0', { v: 1, t: 2 }], ['0,1', { f: '=A1+1', v: 2, t: 2 }]]) });
    const calc = startEngineCalculation(port(), book.side);
    calc.workbookSent('wb', JSON.stringify(book.side.workbook('wb')!.getSnapshot()));
    await calc.whenSettled();
    // A sheet the engine never heard of: the batch is refused and the engine reopens what the grid holds.
    book.mutate('sheet.mutation.set-worksheet-name', { subUnitId: 'nowhere', name: 'X' });
    book.write('s1', 0, 0, { v: 41, t: 2 });
    await calc.whenSettled();
    expect(book.value('s1', 0, 1)).toBe(42);
  });
});
