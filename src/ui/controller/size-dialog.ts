// What the column-width and row-height dialog shows for the current selection.
import type { SizeDialogMode } from '../dialogs/SizeDialog';
import { columnLetters } from './a1';

export interface SelectedSpan {
  startRow: number;
  endRow: number;
  startColumn: number;
  endColumn: number;
}

export const FALLBACK_SIZE_PX = 100;

export function sizeRangeLabel(mode: SizeDialogMode, span: SelectedSpan): string {
  if (mode === 'column') {
    return `Selected columns: ${columnLetters(span.startColumn)}–${columnLetters(span.endColumn)}`;
  }
  return `Selected rows: ${span.startRow + 1}–${span.endRow + 1}`;
}

export function initialSizePx(measured: unknown): number {
  return typeof measured === 'number' && Number.isFinite(measured) && measured > 0 ? measured : FALLBACK_SIZE_PX;
}
