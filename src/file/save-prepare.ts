// Turning the component's saved snapshot into what the XLSX writer reads: feature records lifted
// from the resources list onto each sheet, links found in rich text, and the program's own keys.
import { cellAddress } from '../sheet-host/cell-address';
import { getOrCreateDrawingBridge } from '../sheet-host/drawing-bridge';
import { liftCommentsToSnapshot } from './comment-store';
import {
  CONDITIONAL_FORMAT_RESOURCE,
  DATA_VALIDATION_RESOURCE,
  FILTER_RESOURCE,
  type CellRange,
  type DataValidationEntry,
  type DefinedNameRecord,
  type HyperlinkRecord,
  type SheetSnapshot,
  type WorkbookSnapshot,
} from './snapshot-types';

type Json = Record<string, unknown>;

function isObject(value: unknown): value is Json {
  return !!value && typeof value === 'object' && !Array.isArray(value);
}

function isNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

// A sheet reference such as Sheet2!A1 stays inside the workbook.
const INTERNAL_LINK = /^[A-Za-z_][A-Za-z0-9_.]*!/;

export function hyperlinksOfSheet(sheet: SheetSnapshot): HyperlinkRecord[] {
  const links: HyperlinkRecord[] = [];
  if (!isObject(sheet.cellData)) return links;
  for (const [rowKey, row] of Object.entries(sheet.cellData)) {
    if (!isObject(row)) continue;
    for (const [columnKey, cell] of Object.entries(row)) {
      const ranges = (cell as { p?: { body?: { customRanges?: unknown } } })?.p?.body?.customRanges;
      if (!Array.isArray(ranges)) continue;
      for (const range of ranges) {
        const url = (range as { properties?: { url?: unknown } })?.properties?.url;
        if (typeof url !== 'string' || url === '') continue;
        const at = { row: Number(rowKey), column: Number(columnKey), url };
        links.push(INTERNAL_LINK.test(url) ? { ...at, external: false, location: url } : { ...at, external: true });
      }
    }
  }
  return links;
}

export function resourceData(snapshot: WorkbookSnapshot, name: string): Json | null {
  const entry = Array.isArray(snapshot.resources) ? snapshot.resources.find((candidate) => candidate?.name === name) : undefined;
  if (!entry || typeof entry.data !== 'string') return null;
  try {
    const parsed: unknown = JSON.parse(entry.data);
    return isObject(parsed) ? parsed : null;
  } catch {
    return null;
  }
}

function isCellRange(value: unknown): value is CellRange {
  return isObject(value) && ['startRow', 'endRow', 'startColumn', 'endColumn'].every((key) => isNumber(value[key]));
}

export function rangeText(range: CellRange): string {
  const first = cellAddress(range.startRow, range.startColumn);
  const last = cellAddress(Math.max(range.startRow, range.endRow), Math.max(range.startColumn, range.endColumn));
  return `${first}:${last}`;
}

const WRITTEN_VALIDATION_TYPES = new Set(['list', 'whole', 'decimal', 'date', 'time', 'textLength', 'custom']);
const VALIDATION_OPERATORS = new Set([
  'between', 'notBetween', 'equal', 'notEqual', 'greaterThan', 'greaterThanOrEqual', 'lessThan', 'lessThanOrEqual',
]);
const VALIDATION_ERROR_STYLES = new Set(['stop', 'warning', 'information']);

export function validationEntries(rules: unknown): DataValidationEntry[] {
  if (!Array.isArray(rules)) return [];
  const entries: DataValidationEntry[] = [];
  for (const rule of rules) {
    if (!isObject(rule) || !WRITTEN_VALIDATION_TYPES.has(rule.type as string)) continue;
    const ranges = Array.isArray(rule.ranges) ? rule.ranges.filter(isCellRange) : [];
    if (ranges.length === 0) continue;
    const entry: DataValidationEntry = { type: rule.type as DataValidationEntry['type'], sqref: ranges.map(rangeText).join(' ') };
    for (const flag of ['allowBlank', 'showInputMessage', 'showErrorMessage'] as const) {
      if (typeof rule[flag] === 'boolean') entry[flag] = rule[flag] as boolean;
    }
    if (typeof rule.formula1 === 'string') entry.formula1 = rule.formula1;
    if (typeof rule.formula2 === 'string') entry.formula2 = rule.formula2;
    if (rule.type !== 'list' && rule.type !== 'custom' && typeof rule.operator === 'string' && VALIDATION_OPERATORS.has(rule.operator)) {
      entry.operator = rule.operator;
    }
    if (typeof rule.errorStyle === 'string' && VALIDATION_ERROR_STYLES.has(rule.errorStyle)) entry.errorStyle = rule.errorStyle;
    for (const [from, to] of [['errorTitle', 'errorTitle'], ['error', 'error'], ['promptTitle', 'promptTitle'], ['promptText', 'prompt'], ['prompt', 'prompt']] as const) {
      if (typeof rule[from] === 'string' && rule[from] !== '') entry[to] = rule[from] as string;
    }
    entries.push(entry);
  }
  return entries;
}

function eachSheetOf(snapshot: WorkbookSnapshot, data: Json, apply: (sheet: SheetSnapshot, value: unknown) => void): void {
  const sheets = snapshot.sheets;
  if (!isObject(sheets)) return;
  for (const [sheetId, value] of Object.entries(data)) {
    const sheet = sheets[sheetId];
    if (isObject(sheet)) apply(sheet, value);
  }
}

// Every step that needs no component: the parts of the XLSX preparation that read only the record.
export function prepareRecordForXlsx(snapshot: WorkbookSnapshot): void {
  const sheets = isObject(snapshot.sheets) ? Object.values(snapshot.sheets) : [];
  for (const sheet of sheets) {
    if (!isObject(sheet)) continue;
    const links = hyperlinksOfSheet(sheet);
    if (links.length > 0) sheet.hyperlinks = links;
  }

  const filters = resourceData(snapshot, FILTER_RESOURCE);
  if (filters) {
    eachSheetOf(snapshot, filters, (sheet, value) => {
      if (!isObject(value) || !isCellRange(value.ref)) return;
      const { startRow, endRow, startColumn, endColumn } = value.ref;
      sheet.autoFilter = { ref: { startRow, endRow, startColumn, endColumn } };
      if (Array.isArray(value.filterColumns)) sheet.autoFilter.filterColumns = value.filterColumns;
    });
  }

  const rules = resourceData(snapshot, CONDITIONAL_FORMAT_RESOURCE);
  if (rules) {
    eachSheetOf(snapshot, rules, (sheet, value) => {
      if (Array.isArray(value) && value.length > 0) sheet.conditionalFormatting = value;
    });
  }

  for (const sheet of sheets) {
    if (!isObject(sheet)) continue;
    const protection = sheet.protection;
    if (isObject(protection) && protection.locked === true) {
      sheet.protection = { locked: true, rawAttrs: typeof protection.rawAttrs === 'string' ? protection.rawAttrs : '' };
    } else {
      delete sheet.protection;
    }
  }

  const names = Array.isArray(snapshot.definedNames) ? snapshot.definedNames : [];
  snapshot.definedNames = names.filter(
    (entry): entry is DefinedNameRecord =>
      isObject(entry) && typeof entry.name === 'string' && entry.name !== '' &&
      typeof entry.formulaOrRefString === 'string' && entry.formulaOrRefString !== '',
  );

  const validations = resourceData(snapshot, DATA_VALIDATION_RESOURCE);
  if (validations) {
    eachSheetOf(snapshot, validations, (sheet, value) => {
      if (Array.isArray(value)) sheet.dataValidations = validationEntries(value);
    });
  }
}

interface ActiveWorkbookSource {
  getActiveWorkbook(): { getId(): string } | null;
}

// Shared by both saves: the drawing bridge's map and the comments typed in this session.
export function liftProgramState(facade: ActiveWorkbookSource, snapshot: WorkbookSnapshot): void {
  try {
    const drawings = getOrCreateDrawingBridge(facade).serializeDrawings();
    if (Object.keys(drawings).length > 0) snapshot.tovalsDrawings = drawings;
  } catch (error) {
    console.warn('Tovals: saving without drawings:', error);
  }
  const workbookId = facade.getActiveWorkbook()?.getId() ?? snapshot.id;
  if (typeof workbookId === 'string') liftCommentsToSnapshot(snapshot, workbookId);
}

export function prepareXlsxSnapshot(facade: ActiveWorkbookSource, snapshot: WorkbookSnapshot): void {
  prepareRecordForXlsx(snapshot);
  liftProgramState(facade, snapshot);
}
