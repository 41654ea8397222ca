// What the right-click menu and the mini toolbar do. Most items are the spreadsheet's own commands
// on the current selection; the rest are the controller's handlers.
import { COMMANDS, runCommand } from '../menu/menu-actions';
import type { BorderChoice } from '../context/format-actions';
import * as format from '../context/format-actions';
import type { LaterHandlers } from './later-handlers';
import { activeSheet, selectedSpan, type Facade } from './sheet-actions';
import type { ProtectionMode } from './useAppController';

export const CONTEXT_COMMANDS = {
  pasteValues: 'sheet.command.paste-value',
  pasteFormats: 'sheet.command.paste-format',
  clear: 'sheet.command.clear-selection-content',
  deleteMoveUp: 'sheet.command.delete-range-move-up',
  deleteMoveLeft: 'sheet.command.delete-range-move-left',
  insertLink: 'sheet.operation.insert-hyper-link',
} as const;

export interface MiniToolbarActions {
  bold(): void;
  italic(): void;
  underline(): void;
  fillColor(argb: string): void;
  fontColor(argb: string): void;
  border(choice: BorderChoice): void;
}

export interface ContextMenuHandlers extends MiniToolbarActions {
  cut(): void;
  copy(): void;
  paste(): void;
  pasteValues(): void;
  pasteFormats(): void;
  clear(): void;
  insertComment(): void;
  // Absent until the comment handlers exist; the items stay disabled meanwhile.
  editComment?: () => void;
  deleteComment?: () => void;
  hasComment(): boolean;
  insertRowsAbove(): void;
  insertRowsBelow(): void;
  insertColumnsLeft(): void;
  insertColumnsRight(): void;
  insertLink(): void;
  deleteRows(): void;
  deleteColumns(): void;
  freezeFirstRow(): void;
  freezeFirstColumn(): void;
  unfreeze(): void;
  protectSheet(): void;
  rules: Pick<
    LaterHandlers,
    | 'cfColorScale'
    | 'cfDataBar'
    | 'cfHighlightGreaterThan'
    | 'cfHighlightLessThan'
    | 'cfTop10'
    | 'cfDuplicateValues'
    | 'cfTextContains'
    | 'cfClearRules'
  >;
}

// The controller's handlers these items call.
export interface ControllerSide extends LaterHandlers {
  openInsertCommentDialog(): void;
  openEditCommentDialog?: () => void;
  deleteCurrentComment?: () => void;
  freezeRows(count: number): void;
  freezeColumns(count: number): void;
  openSheetProtection(mode: ProtectionMode): void;
}

export function createContextMenuHandlers(
  facade: () => Facade,
  controller: ControllerSide,
  hasComment: (facade: Facade) => boolean = () => false,
): ContextMenuHandlers {
  // Commands act on the selection; with no sheet there is nothing to act on.
  const onSheet = (id: string) => () => {
    if (activeSheet(facade())) runCommand(facade(), id);
  };
  // Inserting before the selection takes as many rows or columns as are selected, as after it does.
  const insertBefore = (id: string, axis: 'rows' | 'columns') => () => {
    const span = selectedSpan(facade());
    if (!span) return;
    const value = axis === 'rows' ? span.endRow - span.startRow + 1 : span.endColumn - span.startColumn + 1;
    runCommand(facade(), id, { value });
  };
  return {
    cut: onSheet(COMMANDS.cut),
    copy: onSheet(COMMANDS.copy),
    paste: onSheet(COMMANDS.paste),
    pasteValues: onSheet(CONTEXT_COMMANDS.pasteValues),
    pasteFormats: onSheet(CONTEXT_COMMANDS.pasteFormats),
    clear: onSheet(CONTEXT_COMMANDS.clear),
    insertComment: () => controller.openInsertCommentDialog(),
    editComment: controller.openEditCommentDialog && (() => controller.openEditCommentDialog?.()),
    deleteComment: controller.deleteCurrentComment && (() => controller.deleteCurrentComment?.()),
    hasComment: () => hasComment(facade()),
    insertRowsAbove: insertBefore(COMMANDS.insertRowBefore, 'rows'),
    insertRowsBelow: onSheet(COMMANDS.insertRowAfter),
    insertColumnsLeft: insertBefore(COMMANDS.insertColumnBefore, 'columns'),
    insertColumnsRight: onSheet(COMMANDS.insertColumnAfter),
    insertLink: onSheet(CONTEXT_COMMANDS.insertLink),
    deleteRows: onSheet(CONTEXT_COMMANDS.deleteMoveUp),
    deleteColumns: onSheet(CONTEXT_COMMANDS.deleteMoveLeft),
    freezeFirstRow: () => controller.freezeRows(1),
    freezeFirstColumn: () => controller.freezeColumns(1),
    unfreeze() {
      controller.freezeRows(0);
      controller.freezeColumns(0);
    },
    protectSheet: () => controller.openSheetProtection('protect'),
    rules: {
      cfColorScale: () => controller.cfColorScale(),
      cfDataBar: () => controller.cfDataBar(),
      cfHighlightGreaterThan: () => controller.cfHighlightGreaterThan(),
      cfHighlightLessThan: () => controller.cfHighlightLessThan(),
      cfTop10: () => controller.cfTop10(),
      cfDuplicateValues: () => controller.cfDuplicateValues(),
      cfTextContains: () => controller.cfTextContains(),
      cfClearRules: () => controller.cfClearRules(),
    },
    bold: () => format.toggleBold(facade()),
    italic: () => format.toggleItalic(facade()),
    underline: () => format.toggleUnderline(facade()),
    fillColor: (argb) => format.applyFillColor(facade(), argb),
    fontColor: (argb) => format.applyFontColor(facade(), argb),
    border: (choice) => format.applyBorder(facade(), choice),
  };
}
