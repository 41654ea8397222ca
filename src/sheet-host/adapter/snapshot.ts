// A whole workbook record across the component boundary. Going in, the record is adjusted in place
// (the component keeps the object it is given, and copying a large workbook costs seconds); what is
// needed to restore the file's form on the way out is kept in a memo.
import type { CellRecord, ResourceEntry, SheetSnapshot, WorkbookSnapshot } from '../../file/snapshot-types';
import { convertStyleColors, toComponentColor } from './colors';
import { definedNamesIntoResources } from './defined-names';
import { filteredRowsIntoFilters } from './filtered-rows';
import { formulaGrouper, isIndexKey, ungroupFormulas, type MoveFallback } from './formula-groups';
import { componentLinkFor, fileLocationFor, workbookPlaces } from './internal-links';
import { cellLinksIntoList, linksIntoCells } from './links';
import { cutMergesToExtent, restoreCutMerges, type CutMerge } from './merges';
import { resourcesFromComponent, resourcesToComponent, restoreUnknownResources } from './resources';
import { spillsOutOfCells } from './spills';

export interface LoadMemo {
  // The resources list as the file had it, for the entries the component drops.
  resources: ResourceEntry[];
  // Per sheet id: the file's tab colour and the text handed to the component in its place.
  tabColors: Record<string, { file: string; component: string }>;
  // Formula cells that arrive without a computed value: only those need a calculation at load.
  formulasWithoutValue: number;
  // Per sheet id: merges cut at the sheet's extent, to be written back as the file had them.
  cutMerges: Record<string, CutMerge[]>;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return !!value && typeof value === 'object' && !Array.isArray(value);
}

// The component ranks and scales (colour scales, data bars, icon sets, top/bottom, above average) only
// cells typed as numbers, while a file's number cells arrive with a value alone: type them on the way in.
const NUMBER_CELL_TYPE = 2;
// Text that looks like a number ("2", "1e3") is read by the component as a number unless it is typed as
// text: ISNUMBER of it would be TRUE and SUM would add it.
const TEXT_CELL_TYPE = 1;
// Without a locale of its own a workbook gets the component's Chinese one, and number formats then draw
// Chinese month and day names and AM/PM marks.
export const WORKBOOK_LOCALE = 'enUS';

function isFormulaCell(cell: Record<string, unknown>): boolean {
  return (typeof cell.f === 'string' && cell.f !== '') || (typeof cell.si === 'string' && cell.si !== '');
}

// Answers how many formula cells came without a value. Filled-down formulas are grouped on the way.
function adaptCells(sheet: SheetSnapshot): number {
  const rows = sheet.cellData as unknown;
  let withoutValue = 0;
  if (!isObject(rows)) return withoutValue;
  const grouper = formulaGrouper();
  for (const rowKey in rows) {
    const row = rows[rowKey];
    if (!isObject(row)) continue;
    const r = isIndexKey(rowKey) ? Number(rowKey) : -1;
    for (const columnKey in row) {
      const cell = row[columnKey];
      if (!isObject(cell)) continue;
      if (isFormulaCell(cell)) {
        // An empty cached value (`<v></v>` in a file) is no value either: the formula must be computed.
        if (cell.v === undefined || cell.v === null || cell.v === '') withoutValue += 1;
        if (r >= 0 && isIndexKey(columnKey)) grouper.visit(cell as CellRecord, r, Number(columnKey));
      }
      if (cell.t === undefined) {
        if (typeof cell.v === 'number') cell.t = NUMBER_CELL_TYPE;
        else if (typeof cell.v === 'string' && cell.v !== '') cell.t = TEXT_CELL_TYPE;
      }
      if (isObject(cell.s)) convertStyleColors(cell.s);
      const runs = (cell.p as { body?: { textRuns?: unknown } } | undefined)?.body?.textRuns;
      if (Array.isArray(runs)) for (const run of runs) if (isObject(run)) convertStyleColors(run.ts);
    }
  }
  grouper.finish();
  return withoutValue;
}

export function emptyMemo(): LoadMemo {
  return { resources: [], tabColors: {}, formulasWithoutValue: 0, cutMerges: {} };
}

// Changes `snapshot` in place; anything that is not a workbook record passes untouched.
export function prepareForComponent(snapshot: unknown): LoadMemo {
  const memo = emptyMemo();
  if (!isObject(snapshot)) return memo;
  const workbook = snapshot as WorkbookSnapshot;
  workbook.locale = WORKBOOK_LOCALE;
  if (Array.isArray(workbook.resources)) {
    memo.resources = workbook.resources;
    workbook.resources = resourcesToComponent(workbook.resources) as ResourceEntry[];
    filteredRowsIntoFilters(workbook);
  }
  definedNamesIntoResources(workbook);
  if (isObject(workbook.styles)) for (const style of Object.values(workbook.styles)) convertStyleColors(style);
  if (isObject(workbook.sheets)) {
    const places = workbookPlaces(workbook);
    const internalUrl = (location: string) => componentLinkFor(location, places);
    for (const [sheetId, sheet] of Object.entries(workbook.sheets)) {
      if (!isObject(sheet)) continue;
      if (typeof sheet.tabColor === 'string' && sheet.tabColor !== '') {
        const component = toComponentColor(sheet.tabColor);
        if (component !== sheet.tabColor) {
          memo.tabColors[sheetId] = { file: sheet.tabColor, component };
          sheet.tabColor = component;
        }
      }
      const cut = cutMergesToExtent(sheet);
      if (cut.length > 0) memo.cutMerges[sheetId] = cut;
      linksIntoCells(sheet, internalUrl);
      spillsOutOfCells(sheet);
      memo.formulasWithoutValue += adaptCells(sheet);
    }
  }
  return memo;
}

// Changes the component's saved copy in place: file shapes of the rules, dropped resources back,
// a tab colour the user did not change in the form the file had it, and each grouped formula cell its
// own text (`moveFormula` answers for a group whose text the program cannot move itself).
export function restoreFromComponent(saved: WorkbookSnapshot, memo: LoadMemo, moveFormula?: MoveFallback): WorkbookSnapshot {
  const places = workbookPlaces(saved);
  saved.resources = restoreUnknownResources(resourcesFromComponent(saved.resources) as ResourceEntry[], memo.resources);
  if (isObject(saved.sheets)) {
    for (const sheet of Object.values(saved.sheets)) if (isObject(sheet)) cellLinksIntoList(sheet, (url) => fileLocationFor(url, places));
    for (const sheet of Object.values(saved.sheets)) if (isObject(sheet)) ungroupFormulas(sheet, moveFormula);
    for (const [sheetId, { file, component }] of Object.entries(memo.tabColors)) {
      const sheet = saved.sheets[sheetId];
      if (isObject(sheet) && sheet.tabColor === component) sheet.tabColor = file;
    }
    for (const [sheetId, cut] of Object.entries(memo.cutMerges ?? {})) {
      const sheet = saved.sheets[sheetId];
      if (isObject(sheet)) restoreCutMerges(sheet, cut);
    }
  }
  return saved;
}
