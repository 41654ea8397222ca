// Where a cell lies when the component has not drawn the sheet yet: sizes summed from the sheet
// record, the sheet shown from its first row and column at 100 %.
import type { SheetSnapshot } from '../file/snapshot-types';

export interface ScreenRect {
  left: number;
  top: number;
  width: number;
  height: number;
}

// The component's default header sizes and the program's default cell sizes.
export const FALLBACK_ROW_HEADER_PX = 46;
export const FALLBACK_COLUMN_HEADER_PX = 80;
export const FALLBACK_COLUMN_WIDTH = 110;
export const FALLBACK_ROW_HEIGHT = 28;

type SizedSheet = Pick<SheetSnapshot, 'columnData' | 'rowData' | 'defaultRowHeight' | 'defaultColumnWidth'>;

function positive(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : null;
}

function truthy(value: unknown): boolean {
  return value !== undefined && value !== null && value !== false && value !== 0 && value !== '';
}

export function columnWidthOf(sheet: SizedSheet, column: number): number {
  const record = sheet.columnData?.[column];
  if (record && truthy(record.hd)) return 0;
  return positive(record?.w) ?? positive(sheet.defaultColumnWidth) ?? FALLBACK_COLUMN_WIDTH;
}

export function rowHeightOf(sheet: SizedSheet, row: number): number {
  const record = sheet.rowData?.[row];
  if (record && truthy(record.hd)) return 0;
  return positive(record?.h) ?? positive(sheet.defaultRowHeight) ?? FALLBACK_ROW_HEIGHT;
}

// Sums only the explicit entries so a cell far down a huge sheet costs as much as the sheet has records.
function offsetOf(
  index: number,
  entries: Record<string, unknown> | undefined,
  sizeOf: (i: number) => number,
  defaultSize: number,
): number {
  let offset = index * defaultSize;
  for (const key of Object.keys(entries ?? {})) {
    const i = Number(key);
    if (!Number.isInteger(i) || i < 0 || i >= index) continue;
    offset += sizeOf(i) - defaultSize;
  }
  return offset;
}

export function columnOffset(sheet: SizedSheet, column: number): number {
  const fallback = positive(sheet.defaultColumnWidth) ?? FALLBACK_COLUMN_WIDTH;
  return offsetOf(column, sheet.columnData, (i) => columnWidthOf(sheet, i), fallback);
}

export function rowOffset(sheet: SizedSheet, row: number): number {
  const fallback = positive(sheet.defaultRowHeight) ?? FALLBACK_ROW_HEIGHT;
  return offsetOf(row, sheet.rowData, (i) => rowHeightOf(sheet, i), fallback);
}

// The cell's box relative to the host element, or null when its row or column is hidden or the
// indexes are no cell.
export function fallbackCellPosition(
  sheet: SizedSheet,
  row: number,
  column: number,
  origin: { left: number; top: number } = { left: FALLBACK_ROW_HEADER_PX, top: FALLBACK_COLUMN_HEADER_PX },
): ScreenRect | null {
  if (!Number.isInteger(row) || !Number.isInteger(column) || row < 0 || column < 0) return null;
  const width = columnWidthOf(sheet, column);
  const height = rowHeightOf(sheet, row);
  if (width <= 0 || height <= 0) return null;
  return {
    left: origin.left + columnOffset(sheet, column),
    top: origin.top + rowOffset(sheet, row),
    width,
    height,
  };
}

export function intersects(a: ScreenRect, b: ScreenRect): boolean {
  return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height && b.top < a.top + a.height;
}
