// Our engine calculating the grid's formulas: each workbook the window sends to the component's
// worker is opened in the calculation worker from the same text, every mutation the window's workbook
// executes becomes the engine's edits, and the cells the engine answers are written back as the
// component writes its own results (a set-range-values mutation marked as a formula result, so that
// undo, the dirty mark and the save path treat them as they do today).
import { ICommandService, IUniverInstanceService, ObjectMatrix, UniverInstanceType, type Univer } from '@univerjs/presets';
import { FormulaDataModel } from '@univerjs/engine-formula';
import { applyEdits, closeBook, openBook, readValues, type CalcPort, type ChangedCell } from './calc-client';
import { filterEdits, mutationOutcome, newMemory, type ComponentCell, type EngineEdit, type MappingMemory, type WorkbookReader } from './calc-mutations';
import type { SpillArea } from './adapter/spills';

const SET_RANGE_VALUES = 'sheet.mutation.set-range-values';
const SET_ARRAY_FORMULA_DATA = 'formula.mutation.set-array-formula-data';
// Marks cells changed for the component's own formulas (conditional formats, validation rules): results
// written locally start none of their calculations by themselves.
const TRIGGER_CALCULATION = 'formula.mutation.set-trigger-formula-calculation-start';
export const RESULT_OPTIONS = { onlyLocal: true, fromFormula: true, applyFormulaCalculationResult: true } as const;
const MUTATION_TYPE = 2;
// The component writes an error result as a forced string (type 4), as its grid expects.
const TEXT_TYPE = 1;
const FORCED_TEXT_TYPE = 4;
const ERROR_TEXTS = new Set(['#NULL!', '#DIV/0!', '#VALUE!', '#REF!', '#NAME?', '#NUM!', '#N/A', '#GETTING_DATA', '#SPILL!', '#CALC!']);

function resultRecord(cell: ChangedCell): { v: unknown; t?: number } {
  if (cell.t === undefined) return { v: cell.v };
  if (cell.t === TEXT_TYPE && typeof cell.v === 'string' && ERROR_TEXTS.has(cell.v)) return { v: cell.v, t: FORCED_TEXT_TYPE };
  return { v: cell.v, t: cell.t };
}

function spillArea(cell: ChangedCell): SpillArea | null {
  if (!cell.spill) return null;
  const [rows, columns] = cell.spill;
  return { startRow: cell.row, endRow: cell.row + rows - 1, startColumn: cell.column, endColumn: cell.column + columns - 1 };
}

const sameArea = (a: SpillArea | undefined, b: SpillArea | null) =>
  (!a && !b) || (!!a && !!b && a.startRow === b.startRow && a.endRow === b.endRow && a.startColumn === b.startColumn && a.endColumn === b.endColumn);

interface Worksheet {
  getCellRaw(row: number, column: number): ComponentCell | null | undefined;
  getMaxColumns(): number;
  getMaxRows(): number;
  getRowFiltered?(row: number): boolean;
  getRowRawVisible?(row: number): boolean;
}
interface Workbook {
  getSheetBySheetId(id: string): Worksheet | null | undefined;
  getSnapshot(): unknown;
  getStyles?(): { getStyleByCell(cell: ComponentCell): { n?: { pattern?: string } | null } | null | undefined } | null | undefined;
}
type ResultCell = { v: unknown; t?: number; s?: { n: { pattern: string } } };

// A result's number format goes into a formula cell as the component puts its own there (the style's
// `n`, merged into the cell's style), and only into a cell without a format of its own.
function withResultFormat(record: ResultCell, pattern: string | undefined, workbook: Workbook, raw: ComponentCell): ResultCell {
  if (!pattern) return record;
  const own = workbook.getStyles?.()?.getStyleByCell(raw)?.n?.pattern;
  return own ? record : { ...record, s: { n: { pattern } } };
}

// The grid side the bridge needs, narrow so that tests can stand in for the component.
export interface GridSide {
  workbook(unitId: string): Workbook | null | undefined;
  formulaText(unitId: string, sheet: string, row: number, column: number): string | null | undefined;
  // The sheet's filter range, its header row included.
  filterRange?(unitId: string, sheet: string): { startRow: number; endRow: number } | null;
  writeResults(unitId: string, sheet: string, cells: Record<number, Record<number, ResultCell>>): void;
  // Cells an array formula spills into, shown as the component shows its own spills (beside the cell,
  // not in it); null drops a cell's spilled value. `anchors`: the area each formula cell spills over
  // now, null for one that does not (the save writes the areas into the file).
  writeSpills(
    unitId: string,
    sheet: string,
    cells: { row: number; column: number; value: { v: unknown; t?: number } | null }[],
    anchors?: { row: number; column: number; area: SpillArea | null }[],
  ): void;
  onMutation(listener: (mutation: { id: string; type?: number; params?: unknown }, options: unknown) => void): void;
}

interface BookState {
  // The engine's number for the workbook once open; null when it could not be opened.
  book: Promise<number | null>;
  queue: EngineEdit[];
  reload: boolean;
  memory: MappingMemory;
  scheduled: boolean;
}

export interface EngineCalculation {
  workbookSent(unitId: string, snapshotText: string): void;
  workbookClosed(unitId: string): void;
  // No edit is waiting for its results.
  settled(): boolean;
  // Resolves once every edit so far has its results in the grid.
  whenSettled(): Promise<void>;
}

function readerFor(grid: GridSide, unitId: string): WorkbookReader {
  const sheet = (id: string) => grid.workbook(unitId)?.getSheetBySheetId(id);
  return {
    cell: (id, row, column) => sheet(id)?.getCellRaw(row, column),
    formulaText: (id, row, column) => grid.formulaText(unitId, id, row, column),
    columnCount: (id) => sheet(id)?.getMaxColumns() ?? 0,
    rowCount: (id) => sheet(id)?.getMaxRows() ?? 0,
    pattern: (id, row, column) => {
      const raw = sheet(id)?.getCellRaw(row, column);
      return (raw && grid.workbook(unitId)?.getStyles?.()?.getStyleByCell(raw)?.n?.pattern) || '';
    },
    rowHidden: (id, row) => {
      const worksheet = sheet(id);
      return !!worksheet && (worksheet.getRowFiltered?.(row) === true || worksheet.getRowRawVisible?.(row) === false);
    },
    filterRange: (id) => grid.filterRange?.(unitId, id) ?? null,
  };
}

const CALCULATION_START = 'formula.mutation.set-formula-calculation-start';

function isForcedCalculation(mutation: { id: string; params?: unknown }): boolean {
  return mutation.id === CALCULATION_START && (mutation.params as { forceCalculation?: unknown } | null | undefined)?.forceCalculation === true;
}

function unitOf(params: unknown): string | null {
  const unitId = (params as { unitId?: unknown } | null | undefined)?.unitId;
  return typeof unitId === 'string' ? unitId : null;
}

export function startEngineCalculation(port: CalcPort, grid: GridSide): EngineCalculation {
  const books = new Map<string, BookState>();
  let busy = 0;
  let waiters: (() => void)[] = [];

  const release = () => {
    busy -= 1;
    if (busy > 0) return;
    const waiting = waiters;
    waiters = [];
    for (const resolve of waiting) resolve();
  };
  const track = <T>(work: Promise<T>): Promise<T> => {
    busy += 1;
    work.then(release, release);
    return work;
  };

  // Only formula cells take results: a cell edited meanwhile keeps what was typed into it.
  // `typed`: cells given a value by hand, which no longer show a spilled value.
  function write(unitId: string, changed: ChangedCell[], typed: { sheet: string; row: number; column: number }[] = []): void {
    const bySheet = new Map<string, Record<number, Record<number, ResultCell>>>();
    const workbook = grid.workbook(unitId);
    if (!workbook) return;
    const spills = new Map<string, { row: number; column: number; value: { v: unknown; t?: number } | null }[]>();
    const anchors = new Map<string, { row: number; column: number; area: SpillArea | null }[]>();
    for (const cell of typed) {
      let list = spills.get(cell.sheet);
      if (!list) spills.set(cell.sheet, (list = []));
      list.push({ row: cell.row, column: cell.column, value: null });
    }
    for (const cell of changed) {
      const raw = workbook.getSheetBySheetId(cell.sheet)?.getCellRaw(cell.row, cell.column);
      if (!raw || !(raw.f || raw.si)) {
        // Not a formula cell: a value spilled there by an array formula, or one no longer spilled (an
        // empty answer, or the cell now holds what was typed into it).
        const empty = !raw || raw.v === undefined || raw.v === null || raw.v === '';
        const spilled = empty && cell.v !== null && cell.v !== undefined ? resultRecord(cell) : null;
        let list = spills.get(cell.sheet);
        if (!list) spills.set(cell.sheet, (list = []));
        list.push({ row: cell.row, column: cell.column, value: spilled });
        continue;
      }
      let rows = bySheet.get(cell.sheet);
      if (!rows) bySheet.set(cell.sheet, (rows = {}));
      (rows[cell.row] ??= {})[cell.column] = withResultFormat(resultRecord(cell), cell.pattern, workbook, raw);
      let areas = anchors.get(cell.sheet);
      if (!areas) anchors.set(cell.sheet, (areas = []));
      areas.push({ row: cell.row, column: cell.column, area: spillArea(cell) });
    }
    for (const sheet of new Set([...spills.keys(), ...anchors.keys()])) {
      grid.writeSpills(unitId, sheet, spills.get(sheet) ?? [], anchors.get(sheet) ?? []);
    }
    for (const [sheet, cells] of bySheet) grid.writeResults(unitId, sheet, cells);
  }

  // Whether the grid still shows a value in the cell (moving formula text keeps it; typing drops it).
  function shownInGrid(unitId: string, at: { sheet: string; row: number; column: number }): boolean {
    const raw = grid.workbook(unitId)?.getSheetBySheetId(at.sheet)?.getCellRaw(at.row, at.column);
    return !!raw && raw.v !== undefined && raw.v !== null && raw.v !== '';
  }

  function open(unitId: string, text: string): BookState {
    const state: BookState = { book: Promise.resolve(null), queue: [], reload: false, memory: newMemory(), scheduled: false };
    state.book = track(
      openBook(port, text).then(
        (opened) => {
          write(unitId, opened.changed);
          return opened.book;
        },
        (error: unknown) => {
          console.warn('Tovals: our calculation could not open the workbook:', error instanceof Error ? error.message : error);
          return null;
        },
      ),
    );
    books.set(unitId, state);
    return state;
  }

  function reopen(unitId: string, state: BookState): void {
    const workbook = grid.workbook(unitId);
    if (!workbook) return;
    void state.book.then((book) => (book === null ? false : closeBook(port, book)));
    const snapshot = workbook.getSnapshot() as { sheetOrder?: unknown };
    const next = open(unitId, JSON.stringify(snapshot));
    next.memory = state.memory;
    const reader = readerFor(grid, unitId);
    for (const sheet of Array.isArray(snapshot.sheetOrder) ? snapshot.sheetOrder : []) {
      if (typeof sheet === 'string') next.queue.push(...filterEdits(reader, sheet));
    }
    // The grid's values of formulas may be the stale ones the engine was to replace.
    next.queue.push({ op: 'recalculateAll' });
    schedule(unitId, next);
  }

  function flush(unitId: string, state: BookState): void {
    state.scheduled = false;
    if (books.get(unitId) !== state) return;
    if (state.reload) {
      reopen(unitId, state);
      return;
    }
    const edits = state.queue;
    state.queue = [];
    if (edits.length === 0) return;
    track(
      state.book.then(async (book) => {
        if (book === null) return;
        try {
          const answer = await applyEdits(port, book, edits);
          // A formula placed again (its text moved by the component) keeps its value in the engine and
          // is no change there, but the grid may have dropped its value on the way.
          const changed = new Set(answer.changed.map((cell) => `${cell.sheet}!${cell.row},${cell.column}`));
          const placed = edits.filter(
            (edit): edit is Extract<EngineEdit, { op: 'formula' }> =>
              edit.op === 'formula' && !changed.has(`${edit.sheet}!${edit.row},${edit.column}`) && !shownInGrid(unitId, edit),
          );
          const kept = await readValues(port, book, placed);
          const typed = edits.filter((edit): edit is Extract<EngineEdit, { op: 'set' }> => edit.op === 'set');
          if (books.get(unitId) === state) write(unitId, [...answer.changed, ...kept], typed);
          for (const warning of answer.warnings) console.warn('Tovals: calculation:', warning);
        } catch (error) {
          // An edit the engine refused changes nothing there: start again from what the grid holds.
          console.warn('Tovals: our calculation refused an edit, loading the workbook again:', error instanceof Error ? error.message : error);
          if (books.get(unitId) === state) reopen(unitId, state);
        }
      }),
    );
  }

  // The mutations a command executes in a row travel together: a timer would wait for the next frame
  // of a busy grid, so they go as soon as the current task is done.
  function schedule(unitId: string, state: BookState): void {
    if (state.scheduled) return;
    state.scheduled = true;
    busy += 1;
    queueMicrotask(() => {
      flush(unitId, state);
      release();
    });
  }

  grid.onMutation((mutation, options) => {
    if (mutation.type !== undefined && mutation.type !== MUTATION_TYPE) return;
    if (isForcedCalculation(mutation)) {
      // The component asked for everything to be calculated again (its facade's executeCalculation).
      for (const [unitId, state] of books) {
        state.queue.push({ op: 'recalculateAll' });
        schedule(unitId, state);
      }
      return;
    }
    const unitId = unitOf(mutation.params);
    const state = unitId ? books.get(unitId) : undefined;
    if (!unitId || !state) return;
    const outcome = mutationOutcome(mutation, readerFor(grid, unitId), options, state.memory);
    if (outcome.kind === 'reload') state.reload = true;
    else if (outcome.edits.length > 0) state.queue.push(...outcome.edits);
    else return;
    schedule(unitId, state);
  });

  return {
    workbookSent(unitId, text) {
      const before = books.get(unitId);
      if (before) void before.book.then((book) => (book === null ? false : closeBook(port, book)));
      open(unitId, text);
    },
    workbookClosed(unitId) {
      const state = books.get(unitId);
      if (!state) return;
      books.delete(unitId);
      void state.book.then((book) => (book === null ? false : closeBook(port, book)));
    },
    settled: () => busy === 0,
    whenSettled: () => (busy === 0 ? Promise.resolve() : new Promise<void>((resolve) => waiters.push(resolve))),
  };
}

// The component's side of the bridge. `filterService`: the filter plugin's service token, given by the
// caller so that this module does not load the filter's UI.
export function componentGrid(univer: Univer, filterService?: unknown): GridSide {
  const injector = univer.__getInjector();
  const units = injector.get(IUniverInstanceService);
  const commands = injector.get(ICommandService);
  type SpillData = Record<string, Record<string, Record<number, Record<number, { v: unknown; t?: number }>>>>;
  type SpillAreas = Record<string, Record<string, Record<number, Record<number, SpillArea>>>>;
  type FormulaTexts = {
    getFormulaStringByCell(row: number, column: number, sheet: string, unit: string): string | null;
    getArrayFormulaCellData(): SpillData;
    getArrayFormulaRange(): SpillAreas;
  };
  type Filters = { getFilterModel(unitId: string, sheet: string): { getRange(): { startRow: number; endRow: number } } | null };
  // Asked for when first needed: the filter's plugin registers its service after the bridge starts.
  let filters: Filters | null = null;
  const filterModels = (): Filters | null => {
    if (filters || !filterService) return filters;
    try {
      filters = injector.get(filterService as Parameters<typeof injector.get>[0]) as unknown as Filters;
    } catch {
      filters = null;
    }
    return filters;
  };
  let formulas: FormulaTexts | null = null;
  try {
    formulas = injector.get(FormulaDataModel) as unknown as FormulaTexts;
  } catch {
    formulas = null;
  }
  return {
    workbook: (unitId) => units.getUnit(unitId, UniverInstanceType.UNIVER_SHEET) as unknown as Workbook | null,
    formulaText: (unitId, sheet, row, column) => formulas?.getFormulaStringByCell(row, column, sheet, unitId) ?? null,
    filterRange: (unitId, sheet) => {
      try {
        return filterModels()?.getFilterModel(unitId, sheet)?.getRange() ?? null;
      } catch {
        return null;  // a filter model without its range yet
      }
    },
    writeResults: (unitId, subUnitId, cellValue) => {
      commands.syncExecuteCommand(SET_RANGE_VALUES, { unitId, subUnitId, cellValue }, RESULT_OPTIONS);
      const dirtyRanges = new ObjectMatrix(cellValue).getDiscreteRanges().map((range) => ({ unitId, sheetId: subUnitId, range }));
      commands.syncExecuteCommand(TRIGGER_CALCULATION, { dirtyRanges }, { onlyLocal: true });
    },
    writeSpills: (unitId, subUnitId, cells, anchors = []) => {
      if (!formulas) return;
      const all = formulas.getArrayFormulaCellData() ?? {};
      const sheet = { ...(all[unitId]?.[subUnitId] ?? {}) };
      const allAreas = formulas.getArrayFormulaRange() ?? {};
      const areas = { ...(allAreas[unitId]?.[subUnitId] ?? {}) };
      let changed = false;
      for (const { row, column, area } of anchors) {
        if (sameArea(areas[row]?.[column], area)) continue;
        const { [column]: _before, ...rest } = areas[row] ?? {};
        if (area) areas[row] = { ...rest, [column]: area };
        else if (Object.keys(rest).length > 0) areas[row] = rest;
        else delete areas[row];
        changed = true;
      }
      for (const { row, column, value } of cells) {
        const rowCells = sheet[row];
        if (value) {
          sheet[row] = { ...rowCells, [column]: value };
          changed = true;
        } else if (rowCells && column in rowCells) {
          const { [column]: _dropped, ...rest } = rowCells;
          if (Object.keys(rest).length > 0) sheet[row] = rest;
          else delete sheet[row];
          changed = true;
        }
      }
      if (!changed) return;
      const arrayFormulaCellData = { ...all, [unitId]: { ...all[unitId], [subUnitId]: sheet } };
      const arrayFormulaRange = { ...allAreas, [unitId]: { ...allAreas[unitId], [subUnitId]: areas } };
      commands.syncExecuteCommand(
        SET_ARRAY_FORMULA_DATA,
        { arrayFormulaRange, arrayFormulaCellData },
        { onlyLocal: true },
      );
    },
    onMutation: (listener) => {
      commands.onCommandExecuted((command, options) => listener(command as { id: string; type?: number; params?: unknown }, options));
    },
  };
}
