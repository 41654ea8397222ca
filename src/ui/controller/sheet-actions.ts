// The controller's handlers that act on the active sheet. Each does nothing when there is no
// workbook, sheet, selection or current cell to act on.
import type { FUniver } from '@univerjs/presets';
import type { SizeDialogMode } from '../dialogs/SizeDialog';
import { defaultChartRange } from './chart-range';
import { initialSizePx, sizeRangeLabel, type SelectedSpan } from './size-dialog';

export type Facade = FUniver | null | undefined;

export const SMART_TOGGLE_FILTER_COMMAND = 'sheet.command.smart-toggle-filter';
export const NEW_COMMENT_AUTHOR = 'Me';

export interface SizeDialogState {
  mode: SizeDialogMode;
  rangeLabel: string;
  initialPx: number;
}

export interface ChartDialogState {
  sheetName: string;
  defaultRange: string;
  anchorRow: number;
  anchorColumn: number;
}

export interface CommentDialogState {
  mode: 'insert' | 'edit';
  row: number;
  column: number;
  initialAuthor: string;
  initialText: string;
}

export function activeSheet(facade: Facade) {
  try {
    return facade?.getActiveWorkbook()?.getActiveSheet() ?? null;
  } catch {
    return null;
  }
}

export function activeRange(facade: Facade) {
  try {
    return activeSheet(facade)?.getSelection()?.getActiveRange() ?? null;
  } catch {
    return null;
  }
}

export function selectedSpan(facade: Facade): SelectedSpan | null {
  const range = activeRange(facade)?.getRange();
  if (!range) return null;
  return { startRow: range.startRow, endRow: range.endRow, startColumn: range.startColumn, endColumn: range.endColumn };
}

export function currentCell(facade: Facade): { row: number; column: number } | null {
  try {
    const cell = activeSheet(facade)?.getSelection()?.getCurrentCell();
    if (!cell) return null;
    return { row: cell.actualRow, column: cell.actualColumn };
  } catch {
    return null;
  }
}

export function freezeRows(facade: Facade, count: number): void {
  activeSheet(facade)?.setFrozenRows(count);
}

export function freezeColumns(facade: Facade, count: number): void {
  activeSheet(facade)?.setFrozenColumns(count);
}

// The component decides from its live filter state: an existing filter goes, else one is made over
// the selection.
export async function toggleAutoFilter(facade: Facade): Promise<void> {
  if (!facade || !activeSheet(facade)) return;
  try {
    await facade.executeCommand(SMART_TOGGLE_FILTER_COMMAND);
  } catch (reason) {
    console.warn(`Tovals: could not toggle the auto-filter: ${String(reason)}`);
  }
}

export function sizeDialogFor(facade: Facade, mode: SizeDialogMode): SizeDialogState | null {
  const sheet = activeSheet(facade);
  const span = selectedSpan(facade);
  if (!sheet || !span) return null;
  let measured: unknown;
  try {
    measured = mode === 'column' ? sheet.getColumnWidth(span.startColumn) : sheet.getRowHeight(span.startRow);
  } catch {
    measured = undefined;
  }
  return { mode, rangeLabel: sizeRangeLabel(mode, span), initialPx: initialSizePx(measured) };
}

// Rows get a fixed height: the component must not grow them to fit their content afterwards.
export function applySize(facade: Facade, mode: SizeDialogMode, px: number): void {
  const sheet = activeSheet(facade);
  const span = selectedSpan(facade);
  if (!sheet || !span || !Number.isFinite(px) || px <= 0) return;
  if (mode === 'column') sheet.setColumnWidths(span.startColumn, span.endColumn - span.startColumn + 1, px);
  else sheet.setRowHeightsForced(span.startRow, span.endRow - span.startRow + 1, px);
}

export function chartDialogFor(facade: Facade): ChartDialogState | null {
  const sheet = activeSheet(facade);
  if (!sheet) return null;
  const cell = currentCell(facade);
  let selection: string | null = null;
  try {
    selection = activeRange(facade)?.getA1Notation() ?? null;
  } catch {
    selection = null;
  }
  return {
    sheetName: sheet.getSheetName(),
    defaultRange: defaultChartRange(selection),
    anchorRow: cell?.row ?? 0,
    anchorColumn: cell?.column ?? 0,
  };
}

export function insertCommentDialogFor(facade: Facade): CommentDialogState | null {
  const cell = currentCell(facade);
  if (!cell) return null;
  return { mode: 'insert', row: cell.row, column: cell.column, initialAuthor: NEW_COMMENT_AUTHOR, initialText: '' };
}
