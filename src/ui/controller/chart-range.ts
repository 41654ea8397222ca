// The data range typed into the chart dialog: "A1:B5" style, ends inclusive, 0-based once parsed.
import { lettersToColumn } from './a1';
import type { SelectedSpan } from './size-dialog';

export const DEFAULT_CHART_RANGE = 'A1:B5';

const TWO_CELL_RANGE = /^([A-Z]+)(\d+):([A-Z]+)(\d+)$/;

// A single cell is no data range, so it keeps the default.
export function defaultChartRange(selectionA1: string | null | undefined): string {
  const text = (selectionA1 ?? '').trim().toUpperCase();
  return TWO_CELL_RANGE.test(text) ? text : DEFAULT_CHART_RANGE;
}

// Null for anything but a forward range of two cells.
export function parseChartRange(text: string): SelectedSpan | null {
  const match = TWO_CELL_RANGE.exec(text.trim().toUpperCase());
  if (!match) return null;
  // Row 0 does not exist; it is read as row 1.
  const startRow = Math.max(0, Number(match[2]) - 1);
  const endRow = Math.max(0, Number(match[4]) - 1);
  const span = { startRow, endRow, startColumn: lettersToColumn(match[1]), endColumn: lettersToColumn(match[3]) };
  if (span.endRow < span.startRow || span.endColumn < span.startColumn) return null;
  return span;
}
