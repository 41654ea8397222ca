// The ten menus, rebuilt on every render so that each action reaches the current component.
import type { RecentEntry } from '../../file/host-state';
import { basename } from '../../file/paths';
import type { SizeDialogMode } from '../dialogs/SizeDialog';
import type { BasicDialogApi } from '../dialogs/DialogContext';
import type { Facade } from '../controller/sheet-actions';
import * as act from './menu-actions';
import { openFindWhenReady } from '../controller/find-shortcut';
import { whenComponentSteady } from '../../sheet-host/component-steady';
import { SEPARATOR, type MenuDef, type MenuEntry, type MenuItem } from './menu-types';

type Handler = () => void;

export interface MenuHandlers {
  doNew: Handler;
  doOpen(path?: string): void;
  doSave: Handler;
  doSaveAs: Handler;
  onClearRecent: Handler;
  openPrintModal: Handler;
  exitApp: Handler;
  openSizeDialog(mode: SizeDialogMode): void;
  freezeRows(count: number): void;
  freezeColumns(count: number): void;
  toggleAutoFilter: Handler;
  openInsertChartDialog: Handler;
  openAbout: Handler;
  openNameManager: Handler;
  openSheetProtection(mode: 'protect' | 'unprotect'): void;
  // Enabled only when given.
  cfColorScale?: Handler;
  cfDataBar?: Handler;
  cfHighlightGreaterThan?: Handler;
  cfHighlightLessThan?: Handler;
  cfClearRules?: Handler;
  onDataValidation?: Handler;
  onRemoveDuplicates?: Handler;
  // The menu orders and removes pictures itself when these are not given.
  bringImageToFront?: Handler;
  sendImageToBack?: Handler;
  deleteImage?: Handler;
}

export interface MenuInputs {
  facade: Facade;
  currentPath: string | null;
  dirty: boolean;
  recentFiles: RecentEntry[];
  dialogs: BasicDialogApi;
  handlers: MenuHandlers;
}

export const NO_RECENT_FILES = '(no recent files)';

function item(label: string, shortcut: string | undefined, action: Handler | undefined): MenuItem {
  return shortcut ? { label, shortcut, action } : { label, action };
}

export function recentFilesSubmenu(recentFiles: RecentEntry[], handlers: Pick<MenuHandlers, 'doOpen' | 'onClearRecent'>): MenuEntry[] {
  const entries: MenuEntry[] =
    recentFiles.length === 0
      ? [{ label: NO_RECENT_FILES, disabled: true }]
      : recentFiles.map((entry) => ({ label: entry.path, title: entry.path, action: () => handlers.doOpen(entry.path) }));
  return [...entries, SEPARATOR, { label: 'Clear Recent', disabled: recentFiles.length === 0, action: handlers.onClearRecent }];
}

export const NO_HIDDEN_SHEETS = '(no hidden sheets)';

interface SheetLike {
  getSheetName(): string;
  isSheetHidden(): boolean;
  showSheet(): unknown;
  activate(): unknown;
  getSheet?(): { getConfig?(): { veryHidden?: unknown } } | undefined;
}

// A sheet the file marks very hidden is meant to be out of the user's reach, as in the programs that
// write such files: it stays hidden and is saved very hidden.
function isVeryHidden(sheet: SheetLike): boolean {
  return sheet.getSheet?.()?.getConfig?.()?.veryHidden === true;
}

// Sheet > Show: the hidden sheets by name, each shown and brought to the front when chosen.
export function hiddenSheetsSubmenu(facade: Facade): MenuEntry[] {
  let sheets: SheetLike[] = [];
  try {
    sheets = ((facade?.getActiveWorkbook()?.getSheets() ?? []) as unknown as SheetLike[]).filter(
      (sheet) => sheet.isSheetHidden() && !isVeryHidden(sheet),
    );
  } catch {
    sheets = [];
  }
  if (sheets.length === 0) return [{ label: NO_HIDDEN_SHEETS, disabled: true }];
  return sheets.map((sheet) => ({
    label: sheet.getSheetName(),
    action: () => {
      try {
        sheet.showSheet();
        sheet.activate();
      } catch (error) {
        console.warn('Tovals: the sheet could not be shown:', error);
      }
    },
  }));
}

export function conditionalFormattingSubmenu(handlers: MenuHandlers): MenuEntry[] {
  return [
    item('Color Scale (2-color)', undefined, handlers.cfColorScale),
    item('Data Bar (blue)', undefined, handlers.cfDataBar),
    SEPARATOR,
    item('Highlight Cell > Greater Than...', undefined, handlers.cfHighlightGreaterThan),
    item('Highlight Cell > Less Than...', undefined, handlers.cfHighlightLessThan),
    SEPARATOR,
    item('Clear Rules from Selection', undefined, handlers.cfClearRules),
  ];
}

// The line under the File menu: which document, and whether it has unsaved changes.
export function fileMenuFooter(currentPath: string | null, dirty: boolean): string {
  const mark = dirty ? ' •' : '';
  if (currentPath) return `${basename(currentPath)}${mark}`;
  return dirty ? `Untitled${mark}` : '';
}

export function buildMenus(inputs: MenuInputs): MenuDef[] {
  const { facade, dialogs, handlers: h } = inputs;
  const run = (id: string) => () => act.runCommand(facade, id);
  return [
    {
      label: 'File',
      items: [
        item('New Workbook', 'Ctrl+N', h.doNew),
        item('Open...', 'Ctrl+O', () => h.doOpen()),
        { label: 'Open Recent', flyout: true, submenu: recentFilesSubmenu(inputs.recentFiles, h) },
        SEPARATOR,
        item('Save', 'Ctrl+S', h.doSave),
        item('Save As...', 'Ctrl+Shift+S', h.doSaveAs),
        SEPARATOR,
        item('Print...', 'Ctrl+P', h.openPrintModal),
        item('Print Setup...', undefined, h.openPrintModal),
        SEPARATOR,
        item('Exit', 'Alt+F4', h.exitApp),
      ],
    },
    {
      label: 'Edit',
      items: [
        item('Undo', 'Ctrl+Z', run(act.COMMANDS.undo)),
        item('Redo', 'Ctrl+Y', run(act.COMMANDS.redo)),
        SEPARATOR,
        item('Cut', 'Ctrl+X', run(act.COMMANDS.cut)),
        item('Copy', 'Ctrl+C', run(act.COMMANDS.copy)),
        item('Paste', 'Ctrl+V', run(act.COMMANDS.paste)),
        SEPARATOR,
        item('Find & Replace', 'Ctrl+F', () => void openFindWhenReady(facade as never, whenComponentSteady)),
      ],
    },
    {
      label: 'View',
      items: [
        item('Zoom In', 'Ctrl++', () => act.zoomBy(facade, act.ZOOM_STEP)),
        item('Zoom Out', 'Ctrl+-', () => act.zoomBy(facade, -act.ZOOM_STEP)),
        item('Reset Zoom', 'Ctrl+0', () => act.resetZoom(facade)),
        SEPARATOR,
        item('Freeze Top Row', undefined, () => h.freezeRows(1)),
        item('Freeze First Column', undefined, () => h.freezeColumns(1)),
        item('Freeze Both', undefined, () => {
          h.freezeRows(1);
          h.freezeColumns(1);
        }),
        item('Unfreeze All', undefined, () => {
          h.freezeRows(0);
          h.freezeColumns(0);
        }),
        SEPARATOR,
        item('Toggle Formula Bar', undefined, () => act.toggleFormulaBar()),
        item('Toggle Formatting Toolbar', undefined, () => act.toggleToolbar(facade)),
      ],
    },
    {
      label: 'Insert',
      items: [
        // Inserting before the selection needs the count spelled out; after it, the component takes one.
        item('Row Above', undefined, () => act.runCommand(facade, act.COMMANDS.insertRowBefore, { value: 1 })),
        item('Row Below', undefined, run(act.COMMANDS.insertRowAfter)),
        item('Column Left', undefined, () => act.runCommand(facade, act.COMMANDS.insertColumnBefore, { value: 1 })),
        item('Column Right', undefined, run(act.COMMANDS.insertColumnAfter)),
        SEPARATOR,
        item('Comment...', 'Ctrl+Shift+M', () => act.requestInsertComment(facade)),
        SEPARATOR,
        item('Chart...', undefined, h.openInsertChartDialog),
        item('Image...', undefined, run(act.COMMANDS.insertImage)),
        item('Table', undefined, () => act.insertTable(facade)),
        item('Rename Table...', undefined, () => void act.renameTable(facade, dialogs)),
        item('Remove Table', undefined, () => void act.removeTable(facade, dialogs)),
        SEPARATOR,
        item('New Sheet', undefined, run(act.COMMANDS.insertSheet)),
      ],
    },
    {
      label: 'Sheet',
      items: [
        item('Hide', undefined, () => void act.activeSheetDo(facade, (sheet) => sheet.hideSheet())),
        { label: 'Show', submenu: hiddenSheetsSubmenu(facade), flyout: true },
        SEPARATOR,
        item('Tab Color...', undefined, () => void act.editTabColor(facade, dialogs)),
        SEPARATOR,
        item('Rename...', undefined, () => void act.renameSheet(facade, dialogs)),
        SEPARATOR,
        item('Delete Sheet', undefined, () => void act.deleteActiveSheet(facade, dialogs)),
      ],
    },
    {
      label: 'Formulas',
      items: [item('Name Manager...', undefined, h.openNameManager)],
    },
    {
      label: 'Review',
      items: [
        item('Protect Sheet...', undefined, () => h.openSheetProtection('protect')),
        item('Unprotect Sheet...', undefined, () => h.openSheetProtection('unprotect')),
      ],
    },
    {
      label: 'Format',
      items: [
        item('Bold', 'Ctrl+B', () => act.setFontEmphasis(facade, 'bold')),
        item('Italic', 'Ctrl+I', () => act.setFontEmphasis(facade, 'italic')),
        item('Underline', 'Ctrl+U', () => act.setFontEmphasis(facade, 'underline')),
        SEPARATOR,
        item('Column Width...', undefined, () => h.openSizeDialog('column')),
        item('Row Height...', undefined, () => h.openSizeDialog('row')),
        SEPARATOR,
        item('Number Format...', undefined, () => void act.editNumberFormat(facade, dialogs)),
        item('Font...', undefined, () => void act.editFont(facade, dialogs)),
        item('Cell Color...', undefined, () => void act.editCellColor(facade, dialogs)),
        SEPARATOR,
        { label: 'Conditional Formatting', flyout: true, submenu: conditionalFormattingSubmenu(h) },
        SEPARATOR,
        item('Bring to Front', undefined, h.bringImageToFront ?? (() => act.arrangeLastImage(facade, 'front'))),
        item('Send to Back', undefined, h.sendImageToBack ?? (() => act.arrangeLastImage(facade, 'back'))),
        SEPARATOR,
        item('Delete Image', undefined, h.deleteImage ?? (() => act.deleteLastImage(facade))),
      ],
    },
    {
      label: 'Data',
      items: [
        {
          label: 'Sort',
          flyout: true,
          submenu: [
            item('Ascending', undefined, () => act.sortSelection(facade, 'ascending')),
            item('Descending', undefined, () => act.sortSelection(facade, 'descending')),
            SEPARATOR,
            item('Custom Sort...', undefined, run(act.SORT_COMMANDS.custom)),
          ],
        },
        item('AutoFilter', 'Ctrl+Shift+L', h.toggleAutoFilter),
        item('Validation...', undefined, h.onDataValidation),
        item('Remove Duplicates', undefined, h.onRemoveDuplicates),
      ],
    },
    {
      label: 'Help',
      items: [
        item('About Tovals', undefined, h.openAbout),
        item('Keyboard Shortcuts', undefined, () => void act.showKeyboardShortcuts(dialogs)),
        item('Documentation', undefined, () => void act.openDocumentation(dialogs)),
      ],
    },
  ];
}
