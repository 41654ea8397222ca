// What the menu does by itself on the active sheet, and the questions it asks first. Every action
// does nothing when the workbook, sheet, selection or cell it needs is missing.
import { hasBridge, invoke } from '../../host/bridge';
import { toArgbColor, toComponentColor } from '../../sheet-host/adapter/colors';
import { tableAt } from '../../sheet-host/sheet-tables';
import type { TableRecord } from '../../file/snapshot-types';
import type { BasicDialogApi } from '../dialogs/DialogContext';
import { activeRange, activeSheet, currentCell, type Facade } from '../controller/sheet-actions';

export const DOCUMENTATION_URL = 'https://www.orvahalvek.com/projects/orva-tovals';
export const INSERT_COMMENT_REQUEST = 'tovals:insert-comment-request';

export const ZOOM_STEP = 0.1;
export const MIN_ZOOM = 0.1;
export const MAX_ZOOM = 4;
export const SHEET_NAME_LIMIT = 31;
export const DEFAULT_TAB_COLOR = 'FFFFB050';
export const DEFAULT_CELL_COLOR = 'FFFFFFFF';

export const COMMANDS = {
  undo: 'univer.command.undo',
  redo: 'univer.command.redo',
  cut: 'univer.command.cut',
  copy: 'univer.command.copy',
  paste: 'univer.command.paste',
  find: 'ui.operation.open-find-dialog',
  insertRowBefore: 'sheet.command.insert-row-before',
  insertRowAfter: 'sheet.command.insert-row-after',
  insertColumnBefore: 'sheet.command.insert-col-before',
  insertColumnAfter: 'sheet.command.insert-col-after',
  insertSheet: 'sheet.command.insert-sheet',
  arrangeDrawing: 'sheet.command.set-drawing-arrange',
  removeImage: 'sheet.command.remove-sheet-image',
  // The component's own picture insertion: a file chooser, then the picture at the current cell.
  insertImage: 'sheet.command.insert-float-image',
  // Ours (sheet-host/sheet-tables.ts): the selection becomes a table.
  insertTable: 'sheet.command.tovals-insert-table',
  renameTable: 'sheet.command.tovals-rename-table',
  removeTable: 'sheet.command.tovals-remove-table',
} as const;

// The component's own numbering of drawing order moves.
const ARRANGE_FORWARD = 0;
const ARRANGE_BACKWARD = 1;

export const INVALID_COLOR_TITLE = 'Invalid Color';
export const INVALID_COLOR_MESSAGE = 'Expected FFRRGGBB hex (8 hex digits, e.g. FF00B050).';
export const SHEET_NAME_TOO_LONG = 'Sheet name must be 31 characters or fewer (Excel limit)';
export const SHEET_NAME_EMPTY = 'Sheet name cannot be empty';

export const KEYBOARD_SHORTCUTS_TEXT = [
  'Ctrl+N — New',
  'Ctrl+O — Open',
  'Ctrl+S — Save',
  'Ctrl+Shift+S — Save As',
  'Ctrl+P — Print',
  '',
  'Ctrl+Z — Undo',
  'Ctrl+Y — Redo',
  'Ctrl+X / C / V — Cut/Copy/Paste',
  'Ctrl+F — Find',
  '',
  'Ctrl+B / I / U — Bold/Italic/Underline',
  '',
  'Ctrl+Shift+L — Toggle AutoFilter',
  '',
  'Ctrl+Shift+M — Insert Comment',
  '',
].join('\n');

export function nextZoom(current: number | null | undefined, step: number): number {
  const base = typeof current === 'number' && Number.isFinite(current) && current > 0 ? current : 1;
  const rounded = Math.round((base + step) * 100) / 100;
  return Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, rounded));
}

// Only opaque colours are offered: "FF" and six hex digits.
export function isOpaqueArgb(text: string): boolean {
  return /^FF[0-9A-F]{6}$/i.test(text);
}

export function sheetNameProblem(value: string): string | null {
  const name = value.trim();
  if (name === '') return SHEET_NAME_EMPTY;
  if (name.length > SHEET_NAME_LIMIT) return SHEET_NAME_TOO_LONG;
  return null;
}

export function deleteSheetMessage(name: string): string {
  return `Delete sheet "${name}"? This cannot be undone.`;
}

function warn(what: string, reason?: unknown): void {
  console.warn(`Tovals: ${what}${reason === undefined ? '' : `: ${String(reason)}`}`);
}

export function runCommand(facade: Facade, id: string, params?: object): void {
  if (!facade) return;
  facade.executeCommand(id, params).catch((reason: unknown) => warn(`${id} failed`, reason));
}

// The selection as a table, its first row the column names.
export function insertTable(facade: Facade): void {
  const workbook = facade?.getActiveWorkbook();
  const sheet = activeSheet(facade);
  const range = activeRange(facade)?.getRange();
  if (!workbook || !sheet || !range) return;
  const { startRow, endRow, startColumn, endColumn } = range;
  runCommand(facade, COMMANDS.insertTable, { unitId: workbook.getId(), subUnitId: sheet.getSheetId(), range: { startRow, endRow, startColumn, endColumn } });
}

// The table at the current cell, as the table commands name it.
function tableTarget(facade: Facade) {
  const workbook = facade?.getActiveWorkbook();
  const sheet = activeSheet(facade);
  const cell = currentCell(facade);
  if (!workbook || !sheet || !cell) return null;
  const tables = (sheet.getSheet().getConfig() as { tables?: TableRecord[] }).tables ?? [];
  const table = tableAt(tables, cell.row, cell.column);
  return table ? { params: { unitId: workbook.getId(), subUnitId: sheet.getSheetId(), row: cell.row, column: cell.column }, name: table.displayName || table.name } : null;
}

const NO_TABLE = { title: 'Table', message: 'The current cell is in no table.' };

export async function renameTable(facade: Facade, dialogs: BasicDialogApi): Promise<void> {
  // Before the spreadsheet has started there is no cell to be in a table.
  if (!activeSheet(facade)) return;
  const target = tableTarget(facade);
  if (!target) return void (await dialogs.alert(NO_TABLE));
  const answer = await dialogs.prompt({ title: 'Rename Table', message: 'Enter a new name for the table.', initialValue: target.name });
  const name = answer?.trim();
  if (!name || name === target.name) return;
  const renamed = await facade!.executeCommand(COMMANDS.renameTable, { ...target.params, name }).catch(() => false);
  if (!renamed) await dialogs.alert({ title: 'Rename Table', message: `The table could not be named ${name}: a name starts with a letter or "_", holds letters, digits, "_" and ".", reads as no cell and belongs to no other table.` });
}

export async function removeTable(facade: Facade, dialogs: BasicDialogApi): Promise<void> {
  // Before the spreadsheet has started there is no cell to be in a table.
  if (!activeSheet(facade)) return;
  const target = tableTarget(facade);
  if (!target) return void (await dialogs.alert(NO_TABLE));
  runCommand(facade, COMMANDS.removeTable, target.params);
}

export function activeSheetDo(facade: Facade, run: (sheet: NonNullable<ReturnType<typeof activeSheet>>) => void): void {
  const sheet = activeSheet(facade);
  if (sheet) run(sheet);
}

export function zoomBy(facade: Facade, step: number): void {
  const sheet = activeSheet(facade);
  if (sheet) sheet.zoom(nextZoom(sheet.getZoom(), step));
}

export function resetZoom(facade: Facade): void {
  activeSheet(facade)?.zoom(1);
}

export function toggleFormulaBar(doc: Document = document): void {
  const bar = doc.querySelector<HTMLElement>('[data-u-comp="formula-bar"]');
  if (!bar) return;
  const shown = doc.defaultView?.getComputedStyle(bar).display !== 'none';
  bar.style.display = shown ? 'none' : '';
}

export function toggleToolbar(facade: Facade): void {
  if (!facade) return;
  const toolbar = facade.Enum.BuiltInUIPart.TOOLBAR;
  facade.setUIVisible(toolbar, !facade.isUIVisible(toolbar));
}

export function requestInsertComment(facade: Facade): void {
  if (activeSheet(facade) && currentCell(facade)) window.dispatchEvent(new Event(INSERT_COMMENT_REQUEST));
}

export function setFontEmphasis(facade: Facade, emphasis: 'bold' | 'italic' | 'underline'): void {
  const range = activeRange(facade);
  if (!range) return;
  if (emphasis === 'bold') range.setFontWeight('bold');
  else if (emphasis === 'italic') range.setFontStyle('italic');
  else range.setFontLine('underline');
}

async function invalidColor(dialogs: BasicDialogApi): Promise<void> {
  await dialogs.alert({ title: INVALID_COLOR_TITLE, message: INVALID_COLOR_MESSAGE });
}

// Stored as the 8-digit ARGB text; the component is handed the "#rrggbb" form it can draw.
export async function editTabColor(facade: Facade, dialogs: BasicDialogApi): Promise<void> {
  const sheet = activeSheet(facade);
  if (!sheet) return;
  const current = sheet.getTabColor();
  const answer = await dialogs.colorPicker({
    title: 'Tab Color',
    message: 'Pick a color for the active sheet tab. ARGB format (FFRRGGBB).',
    initialColor: current ? toArgbColor(current) : DEFAULT_TAB_COLOR,
  });
  if (answer === null) return;
  const color = answer.trim();
  if (!isOpaqueArgb(color)) return invalidColor(dialogs);
  sheet.setTabColor(toComponentColor(color.toUpperCase()));
}

export async function renameSheet(facade: Facade, dialogs: BasicDialogApi): Promise<void> {
  const sheet = activeSheet(facade);
  if (!sheet) return;
  const current = sheet.getSheetName();
  const answer = await dialogs.prompt({
    title: 'Rename Sheet',
    message: 'Enter a new name for the active sheet.',
    initialValue: current,
    validate: sheetNameProblem,
  });
  if (answer === null || answer === current) return;
  const name = answer.trim();
  if (sheetNameProblem(name) || name === current) return;
  try {
    sheet.setName(name);
  } catch (reason) {
    await dialogs.alert({ title: 'Rename Sheet', message: `The sheet could not be renamed: ${String(reason)}` });
  }
}

export async function deleteActiveSheet(facade: Facade, dialogs: BasicDialogApi): Promise<void> {
  const workbook = facade?.getActiveWorkbook();
  const sheet = workbook?.getActiveSheet();
  if (!workbook || !sheet) return;
  const confirmed = await dialogs.confirm({
    title: 'Delete Sheet',
    message: deleteSheetMessage(sheet.getSheetName()),
    confirmLabel: 'Delete',
    danger: true,
  });
  if (confirmed) workbook.deleteSheet(sheet);
}

export const NUMBER_FORMAT_MESSAGE =
  'Enter an Excel number-format code.\nExamples: #,##0.00  /  $#,##0  /  0%  /  yyyy-mm-dd  /  @ (text).';

export async function editNumberFormat(facade: Facade, dialogs: BasicDialogApi): Promise<void> {
  if (!activeRange(facade)) return;
  const answer = await dialogs.prompt({
    title: 'Number Format',
    message: NUMBER_FORMAT_MESSAGE,
    placeholder: '#,##0.00',
    initialValue: '',
  });
  const code = answer?.trim();
  if (!code) return;
  activeRange(facade)?.setNumberFormat(code);
}

export async function editFont(facade: Facade, dialogs: BasicDialogApi): Promise<void> {
  if (!activeRange(facade)) return;
  const answer = await dialogs.prompt({
    title: 'Font',
    message: 'Enter a font family name (e.g. Arial, Calibri, Segoe UI).',
    placeholder: 'Arial',
    initialValue: '',
  });
  const family = answer?.trim();
  if (!family) return;
  activeRange(facade)?.setFontFamily(family);
}

export async function editCellColor(facade: Facade, dialogs: BasicDialogApi): Promise<void> {
  if (!activeRange(facade)) return;
  const answer = await dialogs.colorPicker({
    title: 'Cell Color',
    message: 'Pick a fill color for the selected cells. ARGB format (FFRRGGBB).',
    initialColor: DEFAULT_CELL_COLOR,
  });
  if (answer === null) return;
  const color = answer.trim();
  if (!isOpaqueArgb(color)) return invalidColor(dialogs);
  activeRange(facade)?.setBackgroundColor(toComponentColor(color.toUpperCase()));
}

interface ImageTarget {
  unitId: string;
  subUnitId: string;
  drawingId: string;
}

// The pictures list comes with the drawing feature; without it there is nothing to order.
function lastImage(facade: Facade): ImageTarget | null {
  const workbook = facade?.getActiveWorkbook();
  if (!workbook) return null;
  const sheet = workbook.getActiveSheet() as unknown as { getImages?: () => { getId(): string }[] } | undefined;
  const images = typeof sheet?.getImages === 'function' ? sheet.getImages() : [];
  const target = [...images].reverse().find((image) => typeof image.getId() === 'string' && image.getId() !== '');
  if (!target) {
    warn('no picture on the active sheet to act on');
    return null;
  }
  return { unitId: workbook.getId(), subUnitId: workbook.getActiveSheet().getSheetId(), drawingId: target.getId() };
}

export function arrangeLastImage(facade: Facade, direction: 'front' | 'back'): void {
  const target = lastImage(facade);
  if (!target) return;
  runCommand(facade, COMMANDS.arrangeDrawing, {
    unitId: target.unitId,
    subUnitId: target.subUnitId,
    drawingIds: [target.drawingId],
    arrangeType: direction === 'front' ? ARRANGE_FORWARD : ARRANGE_BACKWARD,
  });
}

export function deleteLastImage(facade: Facade): void {
  const target = lastImage(facade);
  if (!target) return;
  runCommand(facade, COMMANDS.removeImage, { unitId: target.unitId, subUnitId: target.subUnitId, drawings: [target] });
}

// The component's sort commands: by the current cell's column, the first row data like the rest. A
// single cell sorts the block of data around it; a selection of more cells sorts just those.
export const SORT_COMMANDS = {
  ascending: 'sheet.command.sort-range-asc',
  ascendingAround: 'sheet.command.sort-range-asc-ext',
  descending: 'sheet.command.sort-range-desc',
  descendingAround: 'sheet.command.sort-range-desc-ext',
  // Its own dialog: sort keys, order and whether the first row is a header.
  custom: 'sheet.command.sort-range-custom',
} as const;

export function sortSelection(facade: Facade, order: 'ascending' | 'descending'): void {
  const range = activeRange(facade);
  if (!range) return;
  const { startRow, endRow, startColumn, endColumn } = range.getRange();
  const single = startRow === endRow && startColumn === endColumn;
  runCommand(facade, SORT_COMMANDS[single ? (`${order}Around` as const) : order]);
}

export async function showKeyboardShortcuts(dialogs: BasicDialogApi): Promise<void> {
  await dialogs.alert({ title: 'Keyboard Shortcuts', message: KEYBOARD_SHORTCUTS_TEXT });
}

export const DOCUMENTATION_FAILED_TITLE = 'Documentation';
export function documentationFailedMessage(reason: string): string {
  return `The documentation could not be opened in the web browser: ${reason}\n\nIt is at ${DOCUMENTATION_URL}`;
}

// A failure is told: the user asked for something and would otherwise wait for a browser that never comes.
export async function openDocumentation(dialogs?: BasicDialogApi): Promise<void> {
  if (!hasBridge()) {
    window.open(DOCUMENTATION_URL, '_blank', 'noopener,noreferrer');
    return;
  }
  try {
    await invoke('open_url', { url: DOCUMENTATION_URL });
  } catch (reason) {
    warn('could not open the documentation', reason);
    await dialogs?.alert({ title: DOCUMENTATION_FAILED_TITLE, message: documentationFailedMessage(String(reason)) });
  }
}
