import { describe, expect, test, vi } from 'vitest';
import type { BasicDialogApi } from '../dialogs/DialogContext';
import { buildMenus, fileMenuFooter, NO_HIDDEN_SHEETS, NO_RECENT_FILES, type MenuHandlers, type MenuInputs } from './menu-tree';
import { isEnabled, isSeparator, type MenuDef, type MenuEntry, type MenuItem } from './menu-types';

function handlers(overrides: Partial<MenuHandlers> = {}): MenuHandlers {
  return {
    doNew: vi.fn(),
    doOpen: vi.fn(),
    doSave: vi.fn(),
    doSaveAs: vi.fn(),
    onClearRecent: vi.fn(),
    openPrintModal: vi.fn(),
    exitApp: vi.fn(),
    openSizeDialog: vi.fn(),
    freezeRows: vi.fn(),
    freezeColumns: vi.fn(),
    toggleAutoFilter: vi.fn(),
    openInsertChartDialog: vi.fn(),
    openAbout: vi.fn(),
    openNameManager: vi.fn(),
    openSheetProtection: vi.fn(),
    ...overrides,
  };
}

const dialogs = {} as BasicDialogApi;

function menus(overrides: Partial<MenuInputs> = {}): MenuDef[] {
  return buildMenus({ facade: null, currentPath: null, dirty: false, recentFiles: [], dialogs, handlers: handlers(), ...overrides });
}

// "Label [accelerator]" per item, "—" for a separator: the menu as the user reads it.
function readable(entries: MenuEntry[]): string[] {
  return entries.map((entry) => (isSeparator(entry) ? '—' : `${entry.label}${entry.shortcut ? ` [${entry.shortcut}]` : ''}`));
}

function find(defs: MenuDef[], menu: string, label: string): MenuItem {
  const found = defs.find((def) => def.label === menu)?.items.find((entry) => !isSeparator(entry) && entry.label === label);
  if (!found || isSeparator(found)) throw new Error(`no ${menu} > ${label}`);
  return found;
}

describe('menu tree', () => {
  test('ten menus in order, each item with its accelerator text', () => {
    const defs = menus();
    expect(defs.map((def) => def.label)).toEqual(['File', 'Edit', 'View', 'Insert', 'Sheet', 'Formulas', 'Review', 'Format', 'Data', 'Help']);
    const byMenu = Object.fromEntries(defs.map((def) => [def.label, readable(def.items)]));
    expect(byMenu).toEqual({
      File: ['New Workbook [Ctrl+N]', 'Open... [Ctrl+O]', 'Open Recent', '—', 'Save [Ctrl+S]', 'Save As... [Ctrl+Shift+S]', '—', 'Print... [Ctrl+P]', 'Print Setup...', '—', 'Exit [Alt+F4]'],
      Edit: ['Undo [Ctrl+Z]', 'Redo [Ctrl+Y]', '—', 'Cut [Ctrl+X]', 'Copy [Ctrl+C]', 'Paste [Ctrl+V]', '—', 'Find & Replace [Ctrl+F]'],
      View: ['Zoom In [Ctrl++]', 'Zoom Out [Ctrl+-]', 'Reset Zoom [Ctrl+0]', '—', 'Freeze Top Row', 'Freeze First Column', 'Freeze Both', 'Unfreeze All', '—', 'Toggle Formula Bar', 'Toggle Formatting Toolbar'],
      Insert: ['Row Above', 'Row Below', 'Column Left', 'Column Right', '—', 'Comment... [Ctrl+Shift+M]', '—', 'Chart...', 'Image...', 'Table', 'Rename Table...', 'Remove Table', '—', 'New Sheet'],
      Sheet: ['Hide', 'Show', '—', 'Tab Color...', '—', 'Rename...', '—', 'Delete Sheet'],
      Formulas: ['Name Manager...'],
      Review: ['Protect Sheet...', 'Unprotect Sheet...'],
      Format: ['Bold [Ctrl+B]', 'Italic [Ctrl+I]', 'Underline [Ctrl+U]', '—', 'Column Width...', 'Row Height...', '—', 'Number Format...', 'Font...', 'Cell Color...', '—', 'Conditional Formatting', '—', 'Bring to Front', 'Send to Back', '—', 'Delete Image'],
      Data: ['Sort', 'AutoFilter [Ctrl+Shift+L]', 'Validation...', 'Remove Duplicates'],
      Help: ['About Tovals', 'Keyboard Shortcuts', 'Documentation'],
    });
    expect(readable(find(defs, 'Data', 'Sort').submenu ?? [])).toEqual(['Ascending', 'Descending', '—', 'Custom Sort...']);
  });

  test('an empty recent list shows one disabled placeholder and a disabled Clear Recent', () => {
    const recent = find(menus(), 'File', 'Open Recent');
    expect(recent.flyout).toBe(true);
    const items = recent.submenu ?? [];
    expect(readable(items)).toEqual([NO_RECENT_FILES, '—', 'Clear Recent']);
    expect(items.filter((entry): entry is MenuItem => !isSeparator(entry)).map(isEnabled)).toEqual([false, false]);
  });

  test('recent entries keep the host order, show their full path and open it', () => {
    const h = handlers();
    const recentFiles = [
      { path: '/home/ana/b.xlsx', ts: '2' },
      { path: '/gone/a.tovals', ts: '1' },
    ];
    const items = (find(menus({ recentFiles, handlers: h }), 'File', 'Open Recent').submenu ?? []) as MenuItem[];
    expect(items.map((entry) => entry.label)).toEqual(['/home/ana/b.xlsx', '/gone/a.tovals', undefined, 'Clear Recent']);
    expect(items[1].title).toBe('/gone/a.tovals');
    items[1].action?.();
    expect(h.doOpen).toHaveBeenCalledWith('/gone/a.tovals');
    expect(isEnabled(items[3])).toBe(true);
    items[3].action?.();
    expect(h.onClearRecent).toHaveBeenCalled();
  });

  test('conditional-format rules and data commands are enabled only when the controller gives them', () => {
    const without = menus();
    const cf = (defs: MenuDef[]) => (find(defs, 'Format', 'Conditional Formatting').submenu ?? []).filter((e): e is MenuItem => !isSeparator(e));
    expect(cf(without).map((item) => [item.label, isEnabled(item)])).toEqual([
      ['Color Scale (2-color)', false],
      ['Data Bar (blue)', false],
      ['Highlight Cell > Greater Than...', false],
      ['Highlight Cell > Less Than...', false],
      ['Clear Rules from Selection', false],
    ]);
    expect(isEnabled(find(without, 'Data', 'Validation...'))).toBe(false);
    expect(isEnabled(find(without, 'Data', 'Remove Duplicates'))).toBe(false);

    const cfColorScale = vi.fn();
    const onRemoveDuplicates = vi.fn();
    const given = menus({ handlers: handlers({ cfColorScale, onRemoveDuplicates }) });
    const scale = cf(given)[0];
    expect(isEnabled(scale)).toBe(true);
    scale.action?.();
    expect(cfColorScale).toHaveBeenCalled();
    expect(isEnabled(find(given, 'Data', 'Remove Duplicates'))).toBe(true);
  });

  test('freeze items map to row and column counts, in order', () => {
    const calls: string[] = [];
    const h = handlers({ freezeRows: (n) => void calls.push(`rows ${n}`), freezeColumns: (n) => void calls.push(`columns ${n}`) });
    const defs = menus({ handlers: h });
    for (const label of ['Freeze Top Row', 'Freeze First Column', 'Freeze Both', 'Unfreeze All']) find(defs, 'View', label).action?.();
    expect(calls).toEqual(['rows 1', 'columns 1', 'rows 1', 'columns 1', 'rows 0', 'columns 0']);
  });

  test('items that need the spreadsheet do nothing before it has started', () => {
    const defs = menus();
    for (const def of defs) {
      for (const entry of def.items) {
        if (isSeparator(entry) || entry.submenu || !['Edit', 'View', 'Insert', 'Sheet', 'Format'].includes(def.label)) continue;
        // Looks for the formula bar in the page, which this test has none of.
        if (entry.label === 'Toggle Formula Bar') continue;
        expect(() => entry.action?.(), `${def.label} > ${entry.label}`).not.toThrow();
      }
    }
  });
});

describe('File menu footer', () => {
  test.each([
    [null, false, ''],
    [null, true, 'Untitled •'],
    ['/home/ana/Budget 2024.xlsx', false, 'Budget 2024.xlsx'],
    ['C:\\Users\\ana\\plan.tovals', true, 'plan.tovals •'],
  ])('path %o, dirty %s -> %o', (path, dirty, expected) => {
    expect(fileMenuFooter(path, dirty)).toBe(expected);
  });
});

describe('Sheet > Show', () => {
  function sheet(name: string, hidden: boolean, veryHidden?: boolean) {
    const config = veryHidden === undefined ? {} : { veryHidden };
    return { getSheetName: () => name, isSheetHidden: () => hidden, showSheet: vi.fn(), activate: vi.fn(), getSheet: () => ({ getConfig: () => config }) };
  }

  test('lists the hidden sheets, not the very hidden ones, and shows the one chosen', () => {
    const sheets = [sheet('Visible', false), sheet('Rates', true), sheet('Secret', true, true), sheet('Old', true, false)];
    const facade = { getActiveWorkbook: () => ({ getSheets: () => sheets }) } as unknown as MenuInputs['facade'];
    const show = find(menus({ facade }), 'Sheet', 'Show');
    expect(show.submenu?.map((entry) => (isSeparator(entry) ? '—' : entry.label))).toEqual(['Rates', 'Old']);
    (show.submenu?.[1] as MenuItem).action?.();
    expect(sheets[3].showSheet).toHaveBeenCalled();
    expect(sheets[3].activate).toHaveBeenCalled();
    expect(sheets[1].showSheet).not.toHaveBeenCalled();
  });

  test('says so when no sheet is hidden', () => {
    const [only] = find(menus(), 'Sheet', 'Show').submenu ?? [];
    expect(only).toEqual({ label: NO_HIDDEN_SHEETS, disabled: true });
  });
});
