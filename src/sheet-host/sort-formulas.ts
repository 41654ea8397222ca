// Formulas moved by a sort read what they would read had they been copied there: the component moves a
// sorted row's cells with their formula text unchanged, so `=A3*2` sorted from row 3 to row 1 would still
// read A3; other programs, and the file's readers, expect `=A1*2` (absolute references stay). Every
// reorder of a range (Data > Sort, the toolbar's and the filter's sorts, and their undo and redo) is
// followed by a write of the moved formulas' texts, which both calculations and the saved file see.
import { ICommandService, IUniverInstanceService, UniverInstanceType, type Univer } from '@univerjs/presets';
import { FormulaDataModel, LexerTreeBuilder } from '@univerjs/engine-formula';

export const REORDER_RANGE = 'sheet.mutation.reorder-range';
const SET_RANGE_VALUES = 'sheet.mutation.set-range-values';

export interface ReorderParams {
  unitId: string;
  subUnitId: string;
  range: { startRow: number; endRow: number; startColumn: number; endColumn: number };
  // Row now -> the row it came from.
  order: Record<string, number>;
}

// A formula cell before the sort: its text at its own place, and its group's id when it has one.
export interface FormulaBefore {
  row: number;
  column: number;
  text: string;
  group?: string;
}

export type MoveText = (text: string, rows: number) => string;
export type CellWrites = Record<number, Record<number, { f: string; si: null }>>;

// The rows whose cells went elsewhere.
export function rowsMoved(params: ReorderParams): Set<number> {
  const moved = new Set<number>();
  for (const [to, from] of Object.entries(params.order)) if (Number(to) !== from) moved.add(from);
  return moved;
}

// The texts to write after the sort. `cells`: the formulas of the range before it, and the members
// elsewhere of groups anchored in it. Each moved formula gets its text moved by the rows it went; a
// group whose anchor (the cell holding the group's text) moved falls apart, each member written as
// the formula it shows at its place.
export function sortedFormulaWrites(params: ReorderParams, cells: FormulaBefore[], anchors: Map<string, { row: number; column: number }>, move: MoveText): CellWrites {
  const moved = rowsMoved(params);
  const inRange = (column: number) => column >= params.range.startColumn && column <= params.range.endColumn;
  const before = new Map(cells.map((cell) => [`${cell.row},${cell.column}`, cell]));
  const writes: CellWrites = {};
  const put = (row: number, column: number, f: string) => ((writes[row] ??= {})[column] = { f, si: null });
  for (const [rowKey, from] of Object.entries(params.order)) {
    const row = Number(rowKey);
    if (row === from) continue;
    for (let column = params.range.startColumn; column <= params.range.endColumn; column += 1) {
      const cell = before.get(`${from},${column}`);
      if (cell) put(row, column, move(cell.text, row - from));
    }
  }
  for (const cell of cells) {
    if (moved.has(cell.row) && inRange(cell.column) && cell.row >= params.range.startRow && cell.row <= params.range.endRow) continue;
    const anchor = cell.group ? anchors.get(cell.group) : undefined;
    if (anchor && moved.has(anchor.row) && inRange(anchor.column)) put(cell.row, cell.column, cell.text);
  }
  return writes;
}

interface Cell {
  f?: string | null;
  si?: string | null;
}
interface Sheet {
  getCellRaw(row: number, column: number): Cell | null | undefined;
  getCellMatrix(): { forValue(visit: (row: number, column: number, cell: Cell | null | undefined) => void): void };
}

// The formulas of a sorted range before the sort, and the members elsewhere of the groups it anchors.
export function formulasBefore(
  sheet: Sheet,
  params: ReorderParams,
  textAt: (row: number, column: number) => string | null | undefined,
): { cells: FormulaBefore[]; anchors: Map<string, { row: number; column: number }> } {
  const { range } = params;
  const cells: FormulaBefore[] = [];
  const anchors = new Map<string, { row: number; column: number }>();
  const own = (cell: Cell) => (typeof cell.f === 'string' && cell.f.length > 1 ? cell.f : null);
  for (let row = range.startRow; row <= range.endRow; row += 1) {
    for (let column = range.startColumn; column <= range.endColumn; column += 1) {
      const cell = sheet.getCellRaw(row, column);
      if (!cell || !(own(cell) || cell.si)) continue;
      const text = own(cell) ?? textAt(row, column);
      if (!text) continue;
      cells.push({ row, column, text, ...(cell.si ? { group: cell.si } : {}) });
      if (cell.si && own(cell)) anchors.set(cell.si, { row, column });
    }
  }
  const moved = rowsMoved(params);
  const brokenGroups = new Set([...anchors].filter(([, at]) => moved.has(at.row)).map(([group]) => group));
  if (brokenGroups.size === 0) return { cells, anchors };
  sheet.getCellMatrix().forValue((row, column, cell) => {
    if (!cell?.si || !brokenGroups.has(cell.si) || own(cell)) return;
    if (row >= range.startRow && row <= range.endRow && column >= range.startColumn && column <= range.endColumn) return;
    const text = textAt(row, column);
    if (text) cells.push({ row, column, text, group: cell.si });
  });
  return { cells, anchors };
}

function sameRange(a: ReorderParams, b: ReorderParams): boolean {
  const [x, y] = [a.range, b.range];
  return a.unitId === b.unitId && a.subUnitId === b.subUnitId && x.startRow === y.startRow && x.endRow === y.endRow &&
    x.startColumn === y.startColumn && x.endColumn === y.endColumn;
}

// Whether `later` puts back the rows `earlier` moved (the sort's undo).
export function reverses(later: ReorderParams, earlier: ReorderParams): boolean {
  if (!sameRange(later, earlier)) return false;
  const back = Object.entries(later.order);
  return back.length === Object.keys(earlier.order).length && back.every(([to, from]) => earlier.order[from] === Number(to));
}

const KEPT_SORTS = 100;

// The mend as two steps around each reorder: what the range held before it, then what to write after.
// A reorder that undoes the last one mended writes back the texts from before that one where the mend's
// text is still there: moving a text back can not undo a reference the move pushed off the sheet
// (#REF!), and a formula typed since is moved as any other.
export function createSortMender(move: MoveText) {
  const done: { params: ReorderParams; cells: FormulaBefore[]; written: CellWrites }[] = [];
  let pending: { params: ReorderParams; before: ReturnType<typeof formulasBefore> } | null = null;
  return {
    before(params: ReorderParams, sheet: Sheet, textAt: (row: number, column: number) => string | null | undefined): void {
      pending = { params, before: formulasBefore(sheet, params, textAt) };
    },
    after(params: ReorderParams): CellWrites {
      const captured = pending;
      pending = null;
      if (!captured || !sameRange(captured.params, params)) return {};
      const writes = sortedFormulaWrites(params, captured.before.cells, captured.before.anchors, move);
      const last = done[done.length - 1];
      if (last && reverses(params, last.params)) {
        done.pop();
        const now = new Map(captured.before.cells.map((cell) => [`${cell.row},${cell.column}`, cell.text]));
        const went = new Map<number, number>();
        for (const [to, from] of Object.entries(last.params.order)) went.set(from, Number(to));
        for (const cell of last.cells) {
          const at = went.get(cell.row);
          if (at === undefined || at === cell.row) continue;
          const mended = last.written[at]?.[cell.column]?.f;
          if (mended !== undefined && now.get(`${at},${cell.column}`) === mended) (writes[cell.row] ??= {})[cell.column] = { f: cell.text, si: null };
        }
        return writes;
      }
      if (Object.keys(writes).length === 0) return writes;
      done.push({ params, cells: captured.before.cells, written: writes });
      if (done.length > KEPT_SORTS) done.shift();
      return writes;
    },
  };
}

// Follows every sort of the window's workbooks; answers the function that stops it.
export function mendSortedFormulas(univer: Univer): () => void {
  const injector = univer.__getInjector();
  const commands = injector.get(ICommandService);
  const units = injector.get(IUniverInstanceService);
  type Texts = { getFormulaStringByCell(row: number, column: number, sheet: string, unit: string): string | null };
  type Mover = { moveFormulaRefOffset(text: string, columns: number, rows: number): string };
  let texts: Texts | null = null;
  let mover: Mover;
  try {
    texts = injector.get(FormulaDataModel) as unknown as Texts;
  } catch {
    texts = null;
  }
  try {
    mover = injector.get(LexerTreeBuilder) as unknown as Mover;
  } catch {
    mover = new LexerTreeBuilder() as unknown as Mover;
  }
  const mender = createSortMender((text, rows) => {
    const moved = mover.moveFormulaRefOffset(text.startsWith('=') ? text : `=${text}`, 0, rows);
    return moved.startsWith('=') ? moved : `=${moved}`;
  });
  const sheetOf = (params: ReorderParams) =>
    (units.getUnit(params.unitId, UniverInstanceType.UNIVER_SHEET) as unknown as { getSheetBySheetId(id: string): Sheet | null } | null)?.getSheetBySheetId(params.subUnitId);
  const stopBefore = commands.beforeCommandExecuted((command) => {
    if (command.id !== REORDER_RANGE) return;
    const params = command.params as ReorderParams;
    const sheet = params?.range && params.order ? sheetOf(params) : null;
    if (sheet) mender.before(params, sheet, (row, column) => texts?.getFormulaStringByCell(row, column, params.subUnitId, params.unitId));
  });
  const stopAfter = commands.onCommandExecuted((command) => {
    if (command.id !== REORDER_RANGE) return;
    const params = command.params as ReorderParams;
    const cellValue = mender.after(params);
    if (Object.keys(cellValue).length === 0) return;
    commands.syncExecuteCommand(SET_RANGE_VALUES, { unitId: params.unitId, subUnitId: params.subUnitId, cellValue });
  });
  return () => {
    stopBefore.dispose();
    stopAfter.dispose();
  };
}
