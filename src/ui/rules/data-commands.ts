// Data > Validation... and Data > Remove Duplicates without the component: the list rule built from
// the typed answer, the scanned block of cells and the rows that repeat an earlier one.
import type { ValidationRuleRecord } from '../../file/snapshot-types';
import type { CellSpan, RuleClock } from './quick-rules';
import { SYSTEM_CLOCK } from './quick-rules';

export const VALIDATION_NO_SELECTION =
  'Select the range of cells to apply data validation to, then choose Data > Validation.';
export const VALIDATION_PROMPT_MESSAGE =
  'Enter the allowed values separated by commas. Cells in the selected range will show a dropdown with these values.\n\nExample:  Yes,No,Maybe';
export const VALIDATION_NO_VALUES = 'Provide at least one non-empty value.';
export const DUPLICATES_NO_SELECTION = 'Select a range of cells first, then choose Data > Remove Duplicates.';

/** The pieces of a comma-separated answer, trimmed, empty ones dropped. */
export function validationOptions(answer: string): string[] {
  return answer
    .split(',')
    .map((piece) => piece.trim())
    .filter((piece) => piece !== '');
}

function randomBase36(count: number, random: () => number): string {
  let text = '';
  for (let i = 0; i < count; i += 1) text += Math.floor(random() * 36).toString(36);
  return text;
}

// One quoted formula string holding the whole list, inner quotes doubled.
export function listFormula(options: readonly string[]): string {
  return `"${options.map((option) => option.replace(/"/g, '""')).join(',')}"`;
}

export function buildListValidation(options: readonly string[], span: CellSpan, clock: RuleClock = SYSTEM_CLOCK): ValidationRuleRecord {
  return {
    uid: `dv-${clock.now().toString(36)}-${randomBase36(8, clock.random)}`,
    type: 'list',
    formula1: listFormula(options),
    formula2: '',
    operator: 'between',
    ranges: [{ startRow: span.startRow, endRow: span.endRow, startColumn: span.startColumn, endColumn: span.endColumn }],
    // False here means the in-cell dropdown is shown.
    showDropDown: false,
    showErrorMessage: true,
    errorStyle: 'stop',
    showInputMessage: true,
    promptTitle: 'Choose a value',
    promptText: options.join(', '),
  };
}

export function validationAppliedMessage(span: CellSpan, optionCount: number): string {
  const rows = span.endRow - span.startRow + 1;
  const columns = span.endColumn - span.startColumn + 1;
  return `Dropdown validation applied to ${rows} row(s) × ${columns} column(s) with ${optionCount} option(s).`;
}

type CellData = Record<string, Record<string, { v?: unknown } | null | undefined> | null | undefined>;

function numericKeys(record: object | null | undefined): number[] {
  if (!record) return [];
  return Object.keys(record)
    .map(Number)
    .filter((key) => Number.isInteger(key) && key >= 0);
}

function cellText(cellData: CellData, row: number, column: number): string {
  const value = cellData[row]?.[column]?.v;
  return value === null || value === undefined ? '' : String(value);
}

// The block scanned for duplicates: the selection, cut at the sheet's last used row and column (a
// cell counts as used when it has a value). A single selected cell stands for the block from there to
// the last used row and column, as users select one cell of a table and expect the table.
export function scannedBlock(cellData: CellData, selection: CellSpan): CellSpan {
  let lastRow = selection.startRow;
  let lastColumn = selection.startColumn;
  for (const row of numericKeys(cellData)) {
    const cells = cellData[row];
    for (const column of numericKeys(cells ?? undefined)) {
      if (cellText(cellData, row, column) === '') continue;
      lastRow = Math.max(lastRow, row);
      lastColumn = Math.max(lastColumn, column);
    }
  }
  const single = selection.startRow === selection.endRow && selection.startColumn === selection.endColumn;
  return {
    startRow: selection.startRow,
    endRow: single ? lastRow : Math.min(selection.endRow, lastRow),
    startColumn: selection.startColumn,
    endColumn: single ? lastColumn : Math.min(selection.endColumn, lastColumn),
  };
}

export function blockTexts(cellData: CellData, block: CellSpan): string[][] {
  const rows: string[][] = [];
  for (let row = block.startRow; row <= block.endRow; row += 1) {
    const texts: string[] = [];
    for (let column = block.startColumn; column <= block.endColumn; column += 1) texts.push(cellText(cellData, row, column));
    rows.push(texts);
  }
  return rows;
}

/** Positions (0-based within `rows`) of the rows that repeat an earlier non-empty row. */
export function duplicateRowPositions(rows: readonly (readonly string[])[]): number[] {
  const seen = new Set<string>();
  const duplicates: number[] = [];
  rows.forEach((texts, position) => {
    if (texts.every((text) => text === '')) return;
    // JSON keeps the cell boundaries, so "a,b" | "c" never equals "a" | "b,c".
    const key = JSON.stringify(texts);
    if (seen.has(key)) duplicates.push(position);
    else seen.add(key);
  });
  return duplicates;
}

export function noDuplicatesMessage(scanned: number): string {
  return `Scanned ${scanned} row(s) in the selection. No exact-duplicate rows were found.`;
}

export function removeDuplicatesQuestion(duplicates: number, scanned: number): string {
  return (
    `Found ${duplicates} duplicate row(s) in the selection (${scanned} rows total).\n\n` +
    'The first occurrence of each duplicate will be kept; subsequent matches will have their cell contents cleared.\n\n' +
    'Continue?'
  );
}

export function duplicatesClearedMessage(cleared: number): string {
  return `Cleared ${cleared} duplicate row(s).`;
}
