// Which cells hold formulas, kept between recalculations in the formula worker. The component works it
// out again at the start of every recalculation by walking every cell of every sheet (1.2 s of each
// edit's recalculation on a 2,000,000-cell workbook in the app's web view), although typing values
// changes none of it. The answer is kept while the workbook's changes leave every cell's formula and
// group as they were; any other change, a new or closed workbook, or array formulas anywhere, and it
// is worked out again.

// The fields of a cell the answer is made of: its formula text, its group, an array formula's range.
const FORMULA_FIELDS = ['f', 'si', 'ref'] as const;

// Changes the answer cannot depend on: the recalculation's own start, progress and results notices.
const NEUTRAL_MUTATIONS = new Set([
  'formula.mutation.set-formula-calculation-start',
  'formula.mutation.set-formula-calculation-stop',
  'formula.mutation.set-formula-calculation-notification',
  'formula.mutation.set-formula-calculation-result',
]);
export const SET_RANGE_VALUES_MUTATION = 'sheet.mutation.set-range-values';
export const SET_ARRAY_FORMULA_DATA_MUTATION = 'formula.mutation.set-array-formula-data';

type Grid = Record<string, Record<string, unknown> | undefined>;
// unit id -> sheet id -> row -> column -> the cell's formula record
export type FormulaDataByUnit = Record<string, Record<string, Grid | undefined> | undefined>;

function isObject(value: unknown): value is Record<string, unknown> {
  return !!value && typeof value === 'object' && !Array.isArray(value);
}

// Whether a nest of records holds any value at all (empty records within do not count).
export function hasEntries(value: unknown): boolean {
  if (!isObject(value)) return false;
  for (const key in value) {
    const inner = value[key];
    if (isObject(inner) ? hasEntries(inner) : inner !== undefined && inner !== null) return true;
  }
  return false;
}

// Whether writing `cellValue` (row -> column -> the new cell, merged into the old one field by field;
// nothing deletes the cell) leaves every formula of the sheet as it was: no new cell names a formula,
// a group or an array range, and none takes one away from a cell that has one (a value typed into a
// cell clears all three, with or without a formula there).
export function leavesFormulasAsTheyAre(cellValue: unknown, sheetFormulas: Grid | undefined): boolean {
  if (!isObject(cellValue)) return false;
  for (const rowKey in cellValue) {
    const row = cellValue[rowKey];
    if (row === undefined || row === null) continue;
    if (!isObject(row)) return false;
    for (const columnKey in row) {
      const cell = row[columnKey];
      const hasFormula = sheetFormulas?.[rowKey]?.[columnKey] !== undefined;
      if (cell === undefined || cell === null) {
        if (hasFormula) return false;
        continue;
      }
      if (!isObject(cell)) return false;
      for (const field of FORMULA_FIELDS) {
        if (!Object.prototype.hasOwnProperty.call(cell, field)) continue;
        const value = cell[field];
        const clears = value === null || value === undefined || value === '';
        if (!clears || hasFormula) return false;
      }
    }
  }
  return true;
}

export interface MutationNotice {
  id: string;
  params?: unknown;
}

export interface FormulaDataMemo {
  // The kept answer for this layout of workbooks and sheets, or a new one from `build`; `keepable` says
  // whether a new answer may be kept (not where array formulas are about).
  take(layout: string, build: () => FormulaDataByUnit, keepable: () => boolean): FormulaDataByUnit;
  // Every change the worker's workbooks go through.
  noteMutation(mutation: MutationNotice): void;
}

export function createFormulaDataMemo(): FormulaDataMemo {
  let kept: { layout: string; data: FormulaDataByUnit } | null = null;
  return {
    take(layout, build, keepable) {
      if (kept && kept.layout === layout) return kept.data;
      const data = build();
      kept = keepable() ? { layout, data } : null;
      return data;
    },
    noteMutation({ id, params }) {
      if (!kept || NEUTRAL_MUTATIONS.has(id)) return;
      if (id === SET_RANGE_VALUES_MUTATION && isObject(params)) {
        const { unitId, subUnitId, cellValue } = params;
        if (typeof unitId === 'string' && typeof subUnitId === 'string' && leavesFormulasAsTheyAre(cellValue, kept.data[unitId]?.[subUnitId])) return;
      }
      // The recalculation reports its array results after every run; none means nothing changed.
      if (id === SET_ARRAY_FORMULA_DATA_MUTATION && isObject(params) && !hasEntries(params.arrayFormulaRange) && !hasEntries(params.arrayFormulaCellData)) return;
      kept = null;
    },
  };
}
