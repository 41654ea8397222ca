// Tables made in the window (Insert > Table): the selection becomes a table, its first row the column
// names. A sheet's tables live in its record (`tables`, as a file brings them and the writer saves
// them); each change is a mutation of our own that replaces the sheet's list, recorded with its
// opposite so that undo and redo take it back, and that our calculation maps to its table edits.
import { CommandType, ICommandService, IUndoRedoService, IUniverInstanceService, UniverInstanceType, type Univer } from '@univerjs/presets';
import type { TableRecord } from '../file/snapshot-types';
import { renameTableColumns } from './table-references';

export const SET_TABLES_MUTATION = 'sheet.mutation.tovals-set-tables';
export const INSERT_TABLE_COMMAND = 'sheet.command.tovals-insert-table';
export const RENAME_TABLE_COMMAND = 'sheet.command.tovals-rename-table';
export const REMOVE_TABLE_COMMAND = 'sheet.command.tovals-remove-table';

export interface SetTablesParams {
  unitId: string;
  subUnitId: string;
  tables: TableRecord[];
  // The list it replaces: what the calculation compares it with.
  before: TableRecord[];
  // Tables renamed by it: [old name, new name].
  renamed?: [string, string][];
}

// A table named by the cell the command stands on.
export interface TableAtParams {
  unitId: string;
  subUnitId: string;
  row: number;
  column: number;
  name?: string;  // the new name, for a rename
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

export function tableAt(tables: TableRecord[], row: number, column: number): TableRecord | null {
  return tables.find((table) => {
    const area = parseRangeText(table.ref);
    return !!area && row >= area.startRow && row <= area.endRow && column >= area.startColumn && column <= area.endColumn;
  }) ?? null;
}

// Why a table can not take `name`, or null: the writers' rules (a letter, "_" or "\\" first, then
// letters, digits, "_" and "."; nothing that reads as a cell; at most 255 characters), and no other table
// of the workbook named so in any letter case.
export function tableNameProblem(name: string, others: string[]): string | null {
  if (!/^[\p{L}_\\][\p{L}\p{N}_.]*$/u.test(name)) return 'A table name starts with a letter or "_" and holds only letters, digits, "_" and ".".';
  if (name.length > 255) return 'A table name has at most 255 characters.';
  if (/^[A-Za-z]{1,3}\d+$/.test(name) || /^[RrCc](\d*|[Rr]?\d*[Cc]\d*)$/.test(name)) return `${name} reads as a cell reference.`;
  if (others.some((other) => other.toUpperCase() === name.toUpperCase())) return `A table named ${name} exists.`;
  return null;
}

const overlaps = (a: CellRange, b: CellRange) =>
  a.startRow <= b.endRow && b.startRow <= a.endRow && a.startColumn <= b.endColumn && b.startColumn <= a.endColumn;

// The table the selection makes, or why it makes none. `header(column)`: the text in the first row;
// `names`: every table name in the workbook; `sheetTables`: the sheet's tables.
// Column names from a header row's texts: a blank or repeated one (in any letter case) is ColumnN, as
// the writers name it.
export function columnNames(texts: string[]): string[] {
  const seen = new Set<string>();
  return texts.map((text, index) => {
    let name = text.trim();
    if (name === '' || seen.has(name.toUpperCase())) name = `Column${index + 1}`;
    seen.add(name.toUpperCase());
    return name;
  });
}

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
  const texts: string[] = [];
  for (let column = range.startColumn; column <= range.endColumn; column += 1) texts.push(header(column));
  const columns = columnNames(texts).map((name, index) => ({ id: index + 1, name }));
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

// A table's columns after columns inserted or deleted at `at` (before its ref moves): names go with
// their columns, and one inserted inside gets the first ColumnN the table has not, as our engine does.
export function shiftedTableColumns(table: TableRecord, at: number, count: number): TableRecord['columns'] {
  const range = parseRangeText(table.ref);
  if (!range) return table.columns;
  const columns = [...table.columns];
  if (count < 0) {
    const from = Math.max(at, range.startColumn) - range.startColumn;
    const to = Math.min(at - count, range.endColumn + 1) - range.startColumn;
    if (from < to) columns.splice(from, to - from);
    return columns.length === table.columns.length ? table.columns : columns;
  }
  if (at <= range.startColumn || at > range.endColumn) return table.columns;
  const taken = new Set(columns.map((column) => column.name.toUpperCase()));
  const added: TableRecord['columns'] = [];
  for (let i = 0; i < count; i += 1) {
    let n = 1;
    while (taken.has(`COLUMN${n}`)) n += 1;
    taken.add(`COLUMN${n}`);
    added.push({ id: 0, name: `Column${n}` });
  }
  columns.splice(Math.min(at - range.startColumn, columns.length), 0, ...added);
  // Ids stay unique: the new ones after the largest.
  let next = Math.max(0, ...table.columns.map((column) => column.id ?? 0));
  for (const column of added) column.id = ++next;
  return columns;
}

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
    const columns = change.rows ? table.columns : shiftedTableColumns(table, at, count);
    if (ref === table.ref && columns === table.columns) {
      out.push(table);
      continue;
    }
    moved = true;
    if (ref) out.push({ ...table, ref, columns });
  }
  return moved ? out : tables;
}

// The sheet's tables whose header row holds one of `cells` ("row,column"), with the names their header
// cells now give; `headerText(row, column)` reads a cell.
export function renamedByHeaders(
  tables: TableRecord[],
  cells: [number, number][],
  headerText: (row: number, column: number) => string,
): { index: number; table: TableRecord; columns: [string, string][] }[] {
  const out: { index: number; table: TableRecord; columns: [string, string][] }[] = [];
  tables.forEach((table, index) => {
    const range = parseRangeText(table.ref);
    if (!range || (table.headerRowCount ?? 1) < 1) return;
    if (!cells.some(([row, column]) => row === range.startRow && column >= range.startColumn && column <= range.endColumn)) return;
    const texts: string[] = [];
    for (let column = range.startColumn; column <= range.endColumn; column += 1) texts.push(headerText(range.startRow, column));
    const names = columnNames(texts);
    const columns: [string, string][] = [];
    names.forEach((name, i) => {
      const before = table.columns[i]?.name;
      if (before !== undefined && before !== name) columns.push([before, name]);
    });
    if (columns.length === 0) return;
    out.push({ index, table: { ...table, columns: names.map((name, i) => ({ ...table.columns[i], id: table.columns[i]?.id ?? i + 1, name })) }, columns });
  });
  return out;
}

interface SheetRecord {
  getConfig(): { tables?: TableRecord[] };
  getCellRaw(row: number, column: number): { v?: unknown; p?: { body?: { dataStream?: string } } | null } | null | undefined;
  getSheetId(): string;
  getCellMatrix(): { forValue(visit: (row: number, column: number, cell: { f?: string | null } | null | undefined) => void): void };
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
  // A header cell typed over renames its column: the record, our engine's table and every formula that
  // reads the column follow (undo puts the old text back, and the same follows back).
  let renaming = false;
  commands.onCommandExecuted((command, options) => {
    if (renaming || command.id !== 'sheet.mutation.set-range-values') return;
    const marks = options as { fromFormula?: boolean; fromSync?: boolean } | undefined;
    if (marks?.fromFormula || marks?.fromSync) return;
    const params = command.params as { unitId: string; subUnitId: string; cellValue?: Record<string, Record<string, unknown>> } | undefined;
    const book = params ? bookOf(params.unitId) : null;
    const sheet = book?.getSheetBySheetId(params!.subUnitId);
    const before = sheet?.getConfig().tables;
    if (!book || !sheet || !before?.length || !params!.cellValue) return;
    const cells: [number, number][] = [];
    for (const [row, columns] of Object.entries(params!.cellValue)) for (const column of Object.keys(columns ?? {})) cells.push([Number(row), Number(column)]);
    const renamed = renamedByHeaders(before, cells, (row, column) => cellText(sheet, row, column));
    if (renamed.length === 0) return;
    const tables = before.map((table, index) => renamed.find((r) => r.index === index)?.table ?? table);
    renaming = true;
    try {
      commands.syncExecuteCommand(SET_TABLES_MUTATION, { unitId: params!.unitId, subUnitId: params!.subUnitId, tables, before });
      for (const other of book.getSheets()) {
        const writes: Record<number, Record<number, { f: string }>> = {};
        other.getCellMatrix().forValue((row, column, cell) => {
          let text = typeof cell?.f === 'string' ? cell.f : '';
          if (!text.includes('[')) return;
          const original = text;
          for (const { table, columns } of renamed) {
            const area = parseRangeText(table.ref);
            const inside = !!area && other === sheet && row >= area.startRow && row <= area.endRow && column >= area.startColumn && column <= area.endColumn;
            text = renameTableColumns(text, { table: table.displayName || table.name, inside, columns });
          }
          if (text !== original) (writes[row] ??= {})[column] = { f: text };
        });
        if (Object.keys(writes).length > 0) {
          commands.syncExecuteCommand('sheet.mutation.set-range-values', { unitId: params!.unitId, subUnitId: other.getSheetId(), cellValue: writes });
        }
      }
    } finally {
      renaming = false;
    }
  });
  // Renaming or removing the table at a cell: one step of the undo history with the formulas' texts.
  const tableStep = (params: TableAtParams | undefined, remove: boolean): boolean => {
    const book = params ? bookOf(params.unitId) : null;
    const sheet = book?.getSheetBySheetId(params!.subUnitId);
    const before = sheet?.getConfig().tables ?? [];
    const table = tableAt(before, params?.row ?? -1, params?.column ?? -1);
    if (!book || !sheet || !table) return false;
    const place = { unitId: params!.unitId, subUnitId: params!.subUnitId };
    const old = table.displayName || table.name;
    if (remove) {
      const tables = before.filter((other) => other !== table);
      const redo = { id: SET_TABLES_MUTATION, params: { ...place, tables: structuredClone(tables), before: structuredClone(before) } };
      const undo = { id: SET_TABLES_MUTATION, params: { ...place, tables: structuredClone(before), before: structuredClone(tables) } };
      if (commands.syncExecuteCommand(redo.id, redo.params) !== true) return false;
      undoRedo.pushUndoRedo({ unitID: params!.unitId, undoMutations: [undo], redoMutations: [redo] });
      return true;
    }
    const name = (params!.name ?? '').trim();
    const others = book.getSheets().flatMap((each) => (each.getConfig().tables ?? []).filter((t) => t !== table).flatMap((t) => [t.name, t.displayName]));
    const problem = tableNameProblem(name, others);
    if (problem || name === old) {
      if (problem) console.warn(`Tovals: table not renamed: ${problem}`);
      return false;
    }
    const tables = before.map((other) => (other === table ? { ...table, name, displayName: name } : other));
    const redo: { id: string; params: object }[] = [{ id: SET_TABLES_MUTATION, params: { ...place, tables: structuredClone(tables), before: structuredClone(before), renamed: [[old, name]] } }];
    const undo: { id: string; params: object }[] = [{ id: SET_TABLES_MUTATION, params: { ...place, tables: structuredClone(before), before: structuredClone(tables), renamed: [[name, old]] } }];
    // Every formula that names the table takes its new name.
    for (const other of book.getSheets()) {
      const now: Record<number, Record<number, { f: string }>> = {};
      const was: Record<number, Record<number, { f: string }>> = {};
      other.getCellMatrix().forValue((row, column, cell) => {
        const text = typeof cell?.f === 'string' ? cell.f : '';
        if (!text.includes('[')) return;
        const renamedText = renameTableColumns(text, { table: old, to: name, inside: false, columns: [] });
        if (renamedText === text) return;
        (now[row] ??= {})[column] = { f: renamedText };
        (was[row] ??= {})[column] = { f: text };
      });
      if (Object.keys(now).length === 0) continue;
      redo.push({ id: 'sheet.mutation.set-range-values', params: { unitId: params!.unitId, subUnitId: other.getSheetId(), cellValue: now } });
      undo.push({ id: 'sheet.mutation.set-range-values', params: { unitId: params!.unitId, subUnitId: other.getSheetId(), cellValue: was } });
    }
    for (const step of redo) commands.syncExecuteCommand(step.id, step.params);
    undoRedo.pushUndoRedo({ unitID: params!.unitId, undoMutations: undo, redoMutations: redo });
    return true;
  };
  commands.registerCommand({
    id: RENAME_TABLE_COMMAND,
    type: CommandType.COMMAND,
    handler: (_accessor: unknown, params?: TableAtParams) => tableStep(params, false),
  });
  commands.registerCommand({
    id: REMOVE_TABLE_COMMAND,
    type: CommandType.COMMAND,
    handler: (_accessor: unknown, params?: TableAtParams) => tableStep(params, true),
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
