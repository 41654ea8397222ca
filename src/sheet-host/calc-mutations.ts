// What the component's mutations mean for our calculation: each mutation the window's workbook executes
// becomes the engine's edits (calc_commands.h). Cells are read back from the workbook after the mutation
// ran, so partial writes, moved formula text and undo or redo all arrive as the grid now holds them.

export type EngineEdit =
  | { op: 'set'; sheet: string; row: number; column: number; v: unknown; t?: number }
  // `dynamic`: entered by the user (typed, pasted, moved), so a range it gives spills; without it the
  // engine keeps the kind the cell's formula had (a legacy file's formulas are intersected).
  | { op: 'formula'; sheet: string; row: number; column: number; f: string; dynamic?: true }
  | { op: 'clear'; sheet: string; row: number; column: number }
  | { op: 'format'; sheet: string; row: number; column: number; pattern: string }
  | { op: 'insertRows' | 'deleteRows' | 'insertColumns' | 'deleteColumns'; sheet: string; at: number; count: number }
  | { op: 'addSheet'; sheet: string; name: string }
  | { op: 'renameSheet'; sheet: string; name: string }
  | { op: 'removeSheet'; sheet: string }
  | { op: 'setName'; name: string; text: string; scope?: string }
  | { op: 'removeName'; name: string; scope?: string }
  | { op: 'setRowsHidden'; sheet: string; first: number; last: number; hidden: [number, number][] }
  | { op: 'setFilter'; sheet: string; first?: number; last?: number }
  | { op: 'setTable'; sheet: string; name: string; ref: string; columns: string[]; headerRows: number; totalsRows: number; was?: string }
  | { op: 'removeTable'; name: string }
  | { op: 'recalculateAll' };

// A cell as the component holds it (the keys that matter here).
export interface ComponentCell {
  v?: unknown;
  t?: number | null;
  f?: string | null;
  si?: string | null;
  p?: { body?: { dataStream?: string } } | null;
}

// The window's workbook as the mapping reads it, after the mutation.
export interface WorkbookReader {
  cell(sheet: string, row: number, column: number): ComponentCell | null | undefined;
  // A grouped cell's formula text at its own place (its record holds only the group's id).
  formulaText(sheet: string, row: number, column: number): string | null | undefined;
  columnCount(sheet: string): number;
  rowCount(sheet: string): number;
  // The cell's own number format ('' for General): results that read it take it.
  pattern?(sheet: string, row: number, column: number): string;
  // Hidden by hand or by the sheet's filter.
  rowHidden(sheet: string, row: number): boolean;
  // The sheet's filter range, its header row included; null when the sheet has none.
  filterRange(sheet: string): { startRow: number; endRow: number } | null;
}

export interface Mutation {
  id: string;
  params?: unknown;
}

// What a mutation asks of the engine: edits (perhaps none: a row height, a style), or the whole
// workbook loaded again (a change the edits cannot say, such as sheets put in another order).
export type MutationOutcome = { kind: 'edits'; edits: EngineEdit[] } | { kind: 'reload'; reason: string };

// The component's value types.
const TEXT_TYPE = 1;

interface RangeParams {
  unitId?: string;
  subUnitId?: string;
  range?: { startRow: number; endRow: number; startColumn: number; endColumn: number };
}
type Matrix = Record<string, Record<string, ComponentCell | null | undefined> | undefined>;

function matrixCells(matrix: Matrix | undefined, visit: (row: number, column: number, cell: ComponentCell | null | undefined) => void): void {
  if (!matrix) return;
  for (const [rowKey, columns] of Object.entries(matrix)) {
    if (!columns) continue;
    for (const [columnKey, cell] of Object.entries(columns)) visit(Number(rowKey), Number(columnKey), cell);
  }
}

function richText(cell: ComponentCell): string | null {
  const stream = cell.p?.body?.dataStream;
  return typeof stream === 'string' ? stream.replace(/\r?\n$/, '') : null;
}

// A cell as the engine should now hold it; `entered` for a cell the user wrote.
export function cellEdit(reader: WorkbookReader, sheet: string, row: number, column: number, entered = false): EngineEdit {
  const cell = reader.cell(sheet, row, column);
  const at = { sheet, row, column };
  if (!cell) return { op: 'clear', ...at };
  const formula = typeof cell.f === 'string' && cell.f.length > 1 ? cell.f : cell.si ? reader.formulaText(sheet, row, column) : null;
  if (formula) return { op: 'formula', ...at, f: formula.startsWith('=') ? formula : `=${formula}`, ...(entered ? { dynamic: true as const } : {}) };
  const text = cell.v === undefined || cell.v === null ? richText(cell) : null;
  if (text !== null) return { op: 'set', ...at, v: text, t: TEXT_TYPE };
  if (cell.v === undefined || cell.v === null || cell.v === '') return { op: 'clear', ...at };
  return typeof cell.t === 'number' ? { op: 'set', ...at, v: cell.v, t: cell.t } : { op: 'set', ...at, v: cell.v };
}

// Whether a written cell record touches what the engine holds (a style-only write does not).
function touchesContent(cell: ComponentCell | null | undefined): boolean {
  if (!cell) return true;
  return 'v' in cell || 'f' in cell || 'si' in cell || 'p' in cell || 't' in cell;
}

// The cell's number format as an edit, when the grid can tell it.
function formatOf(reader: WorkbookReader, sheet: string, row: number, column: number): EngineEdit[] {
  return reader.pattern ? [{ op: 'format', sheet, row, column, pattern: reader.pattern(sheet, row, column) }] : [];
}

// A number format set over larger ranges than this (whole columns) loads the workbook again instead.
const MAX_FORMAT_CELLS = 100_000;

function formatEdits(reader: WorkbookReader, sheet: string, ranges: RangeParams['range'][] | undefined): MutationOutcome {
  const list: EngineEdit[] = [];
  if (!reader.pattern) return edits(list);
  let cells = 0;
  for (const range of ranges ?? []) {
    if (!range) continue;
    cells += (range.endRow - range.startRow + 1) * (range.endColumn - range.startColumn + 1);
    if (cells > MAX_FORMAT_CELLS) return { kind: 'reload', reason: 'number formats set over a large range' };
    for (let row = range.startRow; row <= range.endRow; row += 1) {
      for (let column = range.startColumn; column <= range.endColumn; column += 1) {
        list.push({ op: 'format', sheet, row, column, pattern: reader.pattern(sheet, row, column) });
      }
    }
  }
  return edits(list);
}

function band(reader: WorkbookReader, sheet: string, rows: [number, number], columns: [number, number]): EngineEdit[] {
  const edits: EngineEdit[] = [];
  for (let row = rows[0]; row <= rows[1]; row += 1) {
    for (let column = columns[0]; column <= columns[1]; column += 1) edits.push(cellEdit(reader, sheet, row, column));
  }
  return edits;
}

// Moving `count` lines from `from` to before `to` changes every line between them.
function movedSpan(source: { start: number; end: number }, to: number): [number, number] {
  return [Math.min(source.start, to), Math.max(source.end, to)];
}

const edits = (list: EngineEdit[]): MutationOutcome => ({ kind: 'edits', edits: list });
const NONE: MutationOutcome = edits([]);

// Defined names by the component's id, so that a renamed name drops its old one in the engine.
export type DefinedNames = Map<string, { name: string; scope?: string }>;
// What the mapping remembers of a workbook between mutations: names by id, and the rows each sheet's
// filter covered last (a removed filter's rows are shown again, and its range is gone from the grid).
export interface MappingMemory {
  names: DefinedNames;
  filters: Map<string, { first: number; last: number }>;
}
export const newMemory = (): MappingMemory => ({ names: new Map(), filters: new Map() });

type Mapper = (params: any, reader: WorkbookReader, memory: MappingMemory) => MutationOutcome; // eslint-disable-line @typescript-eslint/no-explicit-any

// Rows first..last as the grid now shows them: the runs of hidden rows among them.
function visibilityEdit(reader: WorkbookReader, sheet: string, first: number, last: number): EngineEdit {
  const hidden: [number, number][] = [];
  for (let row = first; row <= last; row += 1) {
    if (!reader.rowHidden(sheet, row)) continue;
    const run = hidden[hidden.length - 1];
    if (run && run[1] === row - 1) run[1] = row;
    else hidden.push([row, row]);
  }
  return { op: 'setRowsHidden', sheet, first, last, hidden };
}

function rowRanges(params: { subUnitId: string; ranges: { startRow: number; endRow: number }[] }, reader: WorkbookReader): MutationOutcome {
  return edits(params.ranges.map((range) => visibilityEdit(reader, params.subUnitId, range.startRow, range.endRow)));
}

// What a workbook opened again from the grid's record lacks: the rows the sheet's filter covers and
// hides (the record keeps only rows hidden by hand).
export function filterEdits(reader: WorkbookReader, sheet: string): EngineEdit[] {
  const range = reader.filterRange(sheet);
  if (!range || range.endRow <= range.startRow) return [];
  const rows = { first: range.startRow + 1, last: range.endRow };
  return [{ op: 'setFilter', sheet, ...rows }, visibilityEdit(reader, sheet, rows.first, rows.last)];
}

// The sheet's filter changed (made, moved, its choices, taken away): its rows and the rows it covered
// before, as they are shown now.
function filterChanged(params: { subUnitId: string }, reader: WorkbookReader, memory: MappingMemory): MutationOutcome {
  const sheet = params.subUnitId;
  const range = reader.filterRange(sheet);
  const now = range && range.endRow > range.startRow ? { first: range.startRow + 1, last: range.endRow } : null;
  // A filter the file brought is known to the engine but not yet here: every row might have changed.
  const before = memory.filters.get(sheet) ?? { first: 0, last: Math.max(0, reader.rowCount(sheet) - 1) };
  if (now) memory.filters.set(sheet, now);
  else memory.filters.delete(sheet);
  const list: EngineEdit[] = [now ? { op: 'setFilter', sheet, ...now } : { op: 'setFilter', sheet }];
  const spans = [before, ...(now ? [now] : [])].sort((a, b) => a.first - b.first);
  let span = spans[0];
  for (const next of spans.slice(1)) {
    if (next.first <= span.last + 1) span = { first: span.first, last: Math.max(span.last, next.last) };
    else {
      list.push(visibilityEdit(reader, sheet, span.first, span.last));
      span = next;
    }
  }
  list.push(visibilityEdit(reader, sheet, span.first, span.last));
  return edits(list);
}

function rowsOf(params: RangeParams): { at: number; count: number } {
  const range = params.range!;
  return { at: range.startRow, count: range.endRow - range.startRow + 1 };
}
function columnsOf(params: RangeParams): { at: number; count: number } {
  const range = params.range!;
  return { at: range.startColumn, count: range.endColumn - range.startColumn + 1 };
}

function scopeOf(localSheetId: unknown): string | undefined {
  return typeof localSheetId === 'string' && localSheetId !== '' && localSheetId !== 'AllDefaultWorkbook' ? localSheetId : undefined;
}

// A sheet's tables as a record holds them (sheet-tables.ts).
interface TableRecordLike {
  name: string;
  displayName?: string;
  ref: string;
  headerRowCount?: number;
  totalsRowCount?: number;
  columns: { name: string }[];
}

const tableName = (table: TableRecordLike) => table.displayName || table.name;

// A sheet's list of tables replaced: the tables gone are removed, the others made or changed in place
// (a table keeps its name; `renamed` pairs a renamed one's old and new names).
function tablesChanged(params: { subUnitId: string; tables: TableRecordLike[]; before: TableRecordLike[]; renamed?: [string, string][] }): MutationOutcome {
  const upper = (name: string) => name.toUpperCase();
  const renamedFrom = new Map((params.renamed ?? []).map(([from, to]) => [upper(to), from]));
  const wasOf = (table: TableRecordLike) => renamedFrom.get(upper(tableName(table))) ?? tableName(table);
  const kept = new Set(params.tables.map((table) => upper(wasOf(table))));
  const shape = (table: TableRecordLike) => JSON.stringify([tableName(table), table.ref, table.headerRowCount ?? 1, table.totalsRowCount ?? 0, table.columns.map((c) => c.name)]);
  const before = new Map(params.before.map((table) => [upper(tableName(table)), shape(table)]));
  const list: EngineEdit[] = [];
  for (const table of params.before) if (!kept.has(upper(tableName(table)))) list.push({ op: 'removeTable', name: tableName(table) });
  for (const table of params.tables) {
    const was = wasOf(table);
    // Each table edit compiles the workbook's formulas again: the tables left as they were are none.
    if (before.get(upper(was)) === shape(table)) continue;
    list.push({
      op: 'setTable',
      sheet: params.subUnitId,
      name: tableName(table),
      ref: table.ref,
      columns: table.columns.map((column) => column.name),
      headerRows: table.headerRowCount ?? 1,
      totalsRows: table.totalsRowCount ?? 0,
      ...(before.has(upper(was)) ? { was } : {}),
    });
  }
  return edits(list);
}

// The component's mutation ids and what each means for the engine. Mutations not listed here change
// nothing the calculation reads (sizes, styles, merges, frozen panes, protection, selection).
export const MUTATION_MEANINGS: Readonly<Record<string, Mapper>> = {
  // Values and formulas written, pasted, cleared, filled, and formula text moved by the component.
  'sheet.mutation.set-range-values': (params, reader) => {
    const list: EngineEdit[] = [];
    matrixCells(params.cellValue, (row, column, cell) => {
      if (touchesContent(cell)) list.push(cellEdit(reader, params.subUnitId, row, column, true));
      // A style written (a date typed gets one) may bring a number format.
      if (cell && 's' in cell) list.push(...formatOf(reader, params.subUnitId, row, column));
    });
    return edits(list);
  },
  'sheet.mutation.set.numfmt': (params, reader) =>
    formatEdits(reader, params.subUnitId, Object.values((params.values ?? {}) as Record<string, { ranges?: RangeParams['range'][] }>).flatMap((value) => value.ranges ?? [])),
  'sheet.mutation.remove.numfmt': (params, reader) => formatEdits(reader, params.subUnitId, params.ranges),
  'sheet.mutation.insert-row': (params) => edits([{ op: 'insertRows', sheet: params.subUnitId, ...rowsOf(params) }]),
  'sheet.mutation.remove-rows': (params) => edits([{ op: 'deleteRows', sheet: params.subUnitId, ...rowsOf(params) }]),
  'sheet.mutation.insert-col': (params) => edits([{ op: 'insertColumns', sheet: params.subUnitId, ...columnsOf(params) }]),
  'sheet.mutation.remove-col': (params) => edits([{ op: 'deleteColumns', sheet: params.subUnitId, ...columnsOf(params) }]),
  // Rows or columns dragged elsewhere: every line between the old and the new place changed; formulas
  // that read them are rewritten by the component in writes of their own.
  'sheet.mutation.move-rows': (params, reader) => {
    const span = movedSpan({ start: params.sourceRange.startRow, end: params.sourceRange.endRow }, params.targetRange.startRow);
    return edits(band(reader, params.subUnitId, span, [0, reader.columnCount(params.subUnitId) - 1]));
  },
  'sheet.mutation.move-columns': (params, reader) => {
    const span = movedSpan({ start: params.sourceRange.startColumn, end: params.sourceRange.endColumn }, params.targetRange.startColumn);
    return edits(band(reader, params.subUnitId, [0, reader.rowCount(params.subUnitId) - 1], span));
  },
  // Sorting: the range's rows in their new order.
  'sheet.mutation.reorder-range': (params, reader) => {
    const range = params.range;
    return edits(band(reader, params.subUnitId, [range.startRow, range.endRow], [range.startColumn, range.endColumn]));
  },
  // Cut and paste, drag and drop: both the cells left and the cells written.
  'sheet.mutation.move-range': (params, reader) => {
    const list: EngineEdit[] = [];
    for (const side of [params.from, params.to]) {
      if (!side) continue;
      matrixCells(side.value, (row, column) => list.push(cellEdit(reader, side.subUnitId, row, column, true), ...formatOf(reader, side.subUnitId, row, column)));
    }
    return edits(list);
  },
  'sheet.mutation.insert-sheet': (params, reader) => {
    const sheet = params.sheet;
    const list: EngineEdit[] = [{ op: 'addSheet', sheet: sheet.id, name: sheet.name }];
    // A copied sheet arrives with its cells.
    matrixCells(sheet.cellData, (row, column) => list.push(cellEdit(reader, sheet.id, row, column), ...formatOf(reader, sheet.id, row, column)));
    return edits(list.filter((edit, index) => index === 0 || edit.op !== 'clear'));
  },
  'sheet.mutation.remove-sheet': (params) => edits([{ op: 'removeSheet', sheet: params.subUnitId }]),
  'sheet.mutation.set-worksheet-name': (params) => edits([{ op: 'renameSheet', sheet: params.subUnitId, name: params.name }]),
  // 3-D references span sheets by their order.
  'sheet.mutation.set-worksheet-order': () => ({ kind: 'reload', reason: 'sheets put in another order' }),
  // Rows hidden or shown by hand, and the sheet's filter.
  'sheet.mutation.set-row-hidden': rowRanges,
  'sheet.mutation.set-row-visible': rowRanges,
  'sheet.mutation.set-filter-range': filterChanged,
  'sheet.mutation.set-filter-criteria': filterChanged,
  'sheet.mutation.remove-filter': filterChanged,
  'sheet.mutation.re-calc-filter': filterChanged,
  // Tables made in the window, and their undo.
  'sheet.mutation.tovals-set-tables': tablesChanged,
  'formula.mutation.set-defined-name': (params, _reader, { names }) => {
    const text = String(params.formulaOrRefString ?? '').replace(/^=/, '');
    const scope = scopeOf(params.localSheetId);
    const list: EngineEdit[] = [];
    const before = names.get(params.id);
    if (before && (before.name !== params.name || before.scope !== scope)) list.push({ op: 'removeName', ...before });
    names.set(params.id, { name: params.name, scope });
    list.push({ op: 'setName', name: params.name, text, scope });
    return edits(list);
  },
  'formula.mutation.remove-defined-name': (params, _reader, { names }) => {
    const known = names.get(params.id);
    names.delete(params.id);
    return edits([{ op: 'removeName', name: known?.name ?? params.name, scope: known ? known.scope : scopeOf(params.localSheetId) }]);
  },
};

// Written by a calculation (ours or the component's): no edit.
export function isCalculationResult(options: unknown): boolean {
  const marks = options as { fromFormula?: unknown; applyFormulaCalculationResult?: unknown } | null | undefined;
  return marks?.fromFormula === true || marks?.applyFormulaCalculationResult === true;
}

export function mutationOutcome(mutation: Mutation, reader: WorkbookReader, options?: unknown, memory: MappingMemory = newMemory()): MutationOutcome {
  if (isCalculationResult(options)) return NONE;
  const meaning = MUTATION_MEANINGS[mutation.id];
  if (!meaning) return NONE;
  try {
    return meaning(mutation.params ?? {}, reader, memory);
  } catch (error) {
    // A mutation shaped otherwise than expected: the engine starts again from the workbook.
    return { kind: 'reload', reason: `${mutation.id}: ${error instanceof Error ? error.message : String(error)}` };
  }
}
