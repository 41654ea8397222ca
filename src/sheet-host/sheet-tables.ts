// Tables made in the window (Insert > Table): the selection becomes a table, its first row the column
// names. A sheet's tables live in its record (`tables`, as a file brings them and the writer saves
// them); each change is a mutation of our own that replaces the sheet's list, recorded with its
// opposite so that undo and redo take it back, and that our calculation maps to its table edits.
import { CommandType, ICommandService, IUndoRedoService, IUniverInstanceService, UniverInstanceType, type Univer } from '@univerjs/presets';
import type { TableRecord } from '../file/snapshot-types';

export const SET_TABLES_MUTATION = 'sheet.mutation.tovals-set-tables';
export const INSERT_TABLE_COMMAND = 'sheet.command.tovals-insert-table';

export interface SetTablesParams {
  unitId: string;
  subUnitId: string;
  tables: TableRecord[];
  // The list it replaces: what the calculation compares it with.
  before: TableRecord[];
}

export interface CellRange {
  startRow: number;
  endRow: number;
  startColumn: number;
  endColumn: number;
}

export interface InsertTableParams {
  unitId: string;
  subUnitId: string;
  range: CellRange;
}

function columnLetters(column: number): string {
  let out = '';
  for (let n = column + 1; n > 0; n = Math.floor((n - 1) / 26)) out = String.fromCharCode(65 + ((n - 1) % 26)) + out;
  return out;
}

export function rangeText(range: CellRange): string {
  return `${columnLetters(range.startColumn)}${range.startRow + 1}:${columnLetters(range.endColumn)}${range.endRow + 1}`;
}

// "A1:C5" as a range; null for any other text.
export function parseRangeText(text: string): CellRange | null {
  const match = /^\$?([A-Z]+)\$?(\d+)(?::\$?([A-Z]+)\$?(\d+))?$/i.exec(text.trim());
  if (!match) return null;
  const column = (letters: string) => [...letters.toUpperCase()].reduce((n, c) => n * 26 + c.charCodeAt(0) - 64, 0) - 1;
  const [, c1, r1, c2 = c1, r2 = r1] = match;
  const a = { row: Number(r1) - 1, column: column(c1) };
  const b = { row: Number(r2) - 1, column: column(c2) };
  return { startRow: Math.min(a.row, b.row), endRow: Math.max(a.row, b.row), startColumn: Math.min(a.column, b.column), endColumn: Math.max(a.column, b.column) };
}

const overlaps = (a: CellRange, b: CellRange) =>
  a.startRow <= b.endRow && b.startRow <= a.endRow && a.startColumn <= b.endColumn && b.startColumn <= a.endColumn;

// The table the selection makes, or why it makes none. `header(column)`: the text in the first row;
// `names`: every table name in the workbook; `sheetTables`: the sheet's tables.
export function newTable(
  range: CellRange,
  header: (column: number) => string,
  names: string[],
  sheetTables: TableRecord[],
): { table: TableRecord } | { error: string } {
  if (range.endRow <= range.startRow) return { error: 'A table needs a header row and at least one row below it.' };
  for (const other of sheetTables) {
    const area = parseRangeText(other.ref);
    if (area && overlaps(area, range)) return { error: `The selection overlaps table ${other.displayName || other.name}.` };
  }
  const taken = new Set(names.map((name) => name.toUpperCase()));
  let number = 1;
  while (taken.has(`TABLE${number}`)) number += 1;
  const seen = new Set<string>();
  const columns: TableRecord['columns'] = [];
  for (let column = range.startColumn; column <= range.endColumn; column += 1) {
    const index = column - range.startColumn + 1;
    let name = header(column).trim();
    if (name === '' || seen.has(name.toUpperCase())) name = `Column${index}`;
    seen.add(name.toUpperCase());
    columns.push({ id: index, name });
  }
  const name = `Table${number}`;
  return { table: { name, displayName: name, ref: rangeText(range), headerRowCount: 1, totalsRowCount: 0, columns } };
}

// A table's ref after rows (or columns) inserted (count > 0) or deleted (count < 0) at `at`, by the
// rules our engine follows: an insert at or above its first row moves it, one inside stretches it; a
// deletion shrinks it. Null when nothing of it is left.
export function shiftedTableRef(ref: string, rows: boolean, at: number, count: number): string | null {
  const range = parseRangeText(ref);
  if (!range) return ref;
  let first = rows ? range.startRow : range.startColumn;
  let last = rows ? range.endRow : range.endColumn;
  if (count > 0) {
    if (first >= at) first += count;
    if (last >= at) last += count;
  } else {
    const end = at - count;
    first = first >= end ? first + count : first >= at ? at : first;
    last = last >= end ? last + count : last >= at ? at - 1 : last;
    if (last < first) return null;
  }
  return rangeText(rows ? { ...range, startRow: first, endRow: last } : { ...range, startColumn: first, endColumn: last });
}

const STRUCTURE: Record<string, { rows: boolean; sign: 1 | -1 }> = {
  'sheet.mutation.insert-row': { rows: true, sign: 1 },
  'sheet.mutation.remove-rows': { rows: true, sign: -1 },
  'sheet.mutation.insert-col': { rows: false, sign: 1 },
  'sheet.mutation.remove-col': { rows: false, sign: -1 },
};

// The sheet's tables after such a mutation; the same list when none moved.
export function tablesAfterStructure(tables: TableRecord[], id: string, range: CellRange): TableRecord[] {
  const change = STRUCTURE[id];
  if (!change) return tables;
  const at = change.rows ? range.startRow : range.startColumn;
  const count = change.sign * ((change.rows ? range.endRow - range.startRow : range.endColumn - range.startColumn) + 1);
  let moved = false;
  const out: TableRecord[] = [];
  for (const table of tables) {
    const ref = shiftedTableRef(table.ref, change.rows, at, count);
    if (ref !== table.ref) moved = true;
    if (ref) out.push(ref === table.ref ? table : { ...table, ref });
  }
  return moved ? out : tables;
}

interface SheetRecord {
  getConfig(): { tables?: TableRecord[] };
  getCellRaw(row: number, column: number): { v?: unknown; p?: { body?: { dataStream?: string } } | null } | null | undefined;
  getSheetId(): string;
}
interface BookRecord {
  getSheetBySheetId(id: string): SheetRecord | null | undefined;
  getSheets(): SheetRecord[];
}

function cellText(sheet: SheetRecord, row: number, column: number): string {
  const cell = sheet.getCellRaw(row, column);
  if (!cell) return '';
  if (cell.v !== undefined && cell.v !== null) return String(cell.v);
  return (cell.p?.body?.dataStream ?? '').replace(/\r?\n$/, '');
}

const installed = new WeakSet<object>();

// Registers the mutation and the command once per component.
export function installSheetTables(univer: Univer): void {
  if (installed.has(univer)) return;
  installed.add(univer);
  const injector = univer.__getInjector();
  const commands = injector.get(ICommandService);
  const units = injector.get(IUniverInstanceService);
  const undoRedo = injector.get(IUndoRedoService);
  const bookOf = (unitId: string) => units.getUnit(unitId, UniverInstanceType.UNIVER_SHEET) as unknown as BookRecord | null;
  commands.registerCommand({
    id: SET_TABLES_MUTATION,
    type: CommandType.MUTATION,
    handler: (_accessor: unknown, params?: SetTablesParams) => {
      const sheet = params && Array.isArray(params.tables) ? bookOf(params.unitId)?.getSheetBySheetId(params.subUnitId) : null;
      if (!sheet) return false;
      const config = sheet.getConfig();
      if (params!.tables.length > 0) config.tables = structuredClone(params!.tables);
      else delete config.tables;
      return true;
    },
  });
  // Rows and columns inserted or deleted (undo and redo replay the same mutations): the records follow
  // as our engine's tables do, so that the file saves them where they are.
  commands.onCommandExecuted((command) => {
    if (!STRUCTURE[command.id]) return;
    const params = command.params as { unitId?: string; subUnitId?: string; range?: CellRange } | undefined;
    const sheet = params?.unitId && params.subUnitId && params.range ? bookOf(params.unitId)?.getSheetBySheetId(params.subUnitId) : null;
    const config = sheet?.getConfig();
    if (!config?.tables?.length) return;
    const tables = tablesAfterStructure(config.tables, command.id, params!.range!);
    if (tables === config.tables) return;
    if (tables.length > 0) config.tables = tables;
    else delete config.tables;
  });
  commands.registerCommand({
    id: INSERT_TABLE_COMMAND,
    type: CommandType.COMMAND,
    handler: (_accessor: unknown, params?: InsertTableParams) => {
      const book = params ? bookOf(params.unitId) : null;
      const sheet = book?.getSheetBySheetId(params!.subUnitId);
      if (!book || !sheet || !params!.range) return false;
      const before = sheet.getConfig().tables ?? [];
      const names = book.getSheets().flatMap((each) => (each.getConfig().tables ?? []).flatMap((table) => [table.name, table.displayName]));
      const made = newTable(params!.range, (column) => cellText(sheet, params!.range.startRow, column), names, before);
      if ('error' in made) {
        console.warn(`Tovals: no table made: ${made.error}`);
        return false;
      }
      const place = { unitId: params!.unitId, subUnitId: params!.subUnitId };
      const redo = { id: SET_TABLES_MUTATION, params: { ...place, tables: [...structuredClone(before), made.table], before: structuredClone(before) } };
      const undo = { id: SET_TABLES_MUTATION, params: { ...place, tables: structuredClone(before), before: redo.params.tables } };
      if (commands.syncExecuteCommand(redo.id, redo.params) !== true) return false;
      undoRedo.pushUndoRedo({ unitID: params!.unitId, undoMutations: [undo], redoMutations: [redo] });
      return true;
    },
  });
}
