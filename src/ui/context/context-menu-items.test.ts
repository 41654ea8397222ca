import { describe, expect, test, vi } from 'vitest';
import { createContextMenuHandlers, type ContextMenuHandlers, type ControllerSide } from '../controller/context-handlers';
import type { Facade } from '../controller/sheet-actions';
import { isEnabled, isSeparator, type MenuEntry, type MenuItem } from '../menu/menu-types';
import { contextMenuEntries } from './context-menu-items';

function controllerSide(): ControllerSide {
  const names = [
    'openInsertCommentDialog', 'openEditCommentDialog', 'deleteCurrentComment', 'freezeRows', 'freezeColumns',
    'openSheetProtection', 'cfColorScale', 'cfDataBar', 'cfHighlightGreaterThan', 'cfHighlightLessThan', 'cfTop10',
    'cfDuplicateValues', 'cfTextContains', 'cfClearRules', 'onDataValidation', 'onRemoveDuplicates',
  ];
  return Object.fromEntries(names.map((name) => [name, vi.fn()])) as unknown as ControllerSide;
}

// A workbook whose active sheet has B2:D3 selected; commands are recorded.
function fakeFacade() {
  const executeCommand = vi.fn(async () => true);
  const range = { getRange: () => ({ startRow: 1, endRow: 2, startColumn: 1, endColumn: 3 }) };
  const sheet = { getSelection: () => ({ getActiveRange: () => range }) };
  const facade = { executeCommand, getActiveWorkbook: () => ({ getActiveSheet: () => sheet }) };
  return { facade: facade as unknown as Facade, executeCommand };
}

function find(entries: MenuEntry[], path: string[]): MenuItem {
  const [first, ...rest] = path;
  const item = entries.find((entry): entry is MenuItem => !isSeparator(entry) && entry.label === first);
  if (!item) throw new Error(`no item ${first}`);
  return rest.length ? find(item.submenu ?? [], rest) : item;
}

function labels(entries: MenuEntry[]): string[] {
  return entries.map((entry) => (isSeparator(entry) ? '—' : entry.label));
}

describe('the right-click menu', () => {
  test('items and fly-outs in order', () => {
    const entries = contextMenuEntries(createContextMenuHandlers(() => null, controllerSide()), false);
    expect(labels(entries)).toEqual([
      'Cut', 'Copy', 'Paste', 'Paste Special', '—', 'Clear', '—', 'Insert Comment...', 'Edit Comment...', 'Delete Comment', '—',
      'Insert', 'Delete', '—', 'Freeze', 'Protect Rows And Columns', '—', 'Conditional Formatting',
    ]);
    expect(labels(find(entries, ['Insert']).submenu ?? [])).toEqual(['Rows Above', 'Rows Below', '—', 'Columns Left', 'Columns Right', '—', 'Link']);
    expect(labels(find(entries, ['Conditional Formatting']).submenu ?? [])).toEqual([
      'Color Scale (2-color)', 'Data Bar (blue)', '—', 'Highlight Cell > Greater Than...', 'Highlight Cell > Less Than...',
      'Top/Bottom > Top 10...', 'Duplicate Values...', 'Text Contains...', '—', 'Clear Rules from Selection',
    ]);
    expect(find(entries, ['Paste Special', 'Values Only']).shortcut).toBe('Ctrl+Shift+V');
    expect(['Cut', 'Copy', 'Paste'].map((label) => find(entries, [label]).shortcut)).toEqual(['Ctrl+X', 'Ctrl+C', 'Ctrl+V']);
  });

  test.each([
    { case: 'a cell without a comment', hasComment: false, withHandlers: true, enabled: false },
    { case: 'a cell with a comment', hasComment: true, withHandlers: true, enabled: true },
    { case: 'no comment handlers yet', hasComment: true, withHandlers: false, enabled: false },
  ])('Edit and Delete Comment on $case', ({ hasComment, withHandlers, enabled }) => {
    const side = controllerSide();
    if (!withHandlers) {
      delete side.openEditCommentDialog;
      delete side.deleteCurrentComment;
    }
    const entries = contextMenuEntries(createContextMenuHandlers(() => null, side), hasComment);
    expect(isEnabled(find(entries, ['Edit Comment...']))).toBe(enabled);
    expect(isEnabled(find(entries, ['Delete Comment']))).toBe(enabled);
    expect(isEnabled(find(entries, ['Insert Comment...']))).toBe(true);
  });

  test.each([
    [['Cut'], 'univer.command.cut'],
    [['Copy'], 'univer.command.copy'],
    [['Paste'], 'univer.command.paste'],
    [['Paste Special', 'Values Only'], 'sheet.command.paste-value'],
    [['Paste Special', 'Formatting Only'], 'sheet.command.paste-format'],
    [['Clear'], 'sheet.command.clear-selection-content'],
    [['Insert', 'Rows Below'], 'sheet.command.insert-row-after'],
    [['Insert', 'Columns Right'], 'sheet.command.insert-col-after'],
    [['Insert', 'Link'], 'sheet.operation.insert-hyper-link'],
    [['Delete', 'Rows'], 'sheet.command.delete-range-move-up'],
    [['Delete', 'Columns'], 'sheet.command.delete-range-move-left'],
  ])('%j runs %s on the selection', (path, command) => {
    const { facade, executeCommand } = fakeFacade();
    const entries = contextMenuEntries(createContextMenuHandlers(() => facade, controllerSide()), false);
    find(entries, path).action?.();
    expect(executeCommand).toHaveBeenCalledTimes(1);
    expect(executeCommand).toHaveBeenCalledWith(command, undefined);
  });

  test.each([
    [['Insert', 'Rows Above'], 'sheet.command.insert-row-before', 2],
    [['Insert', 'Columns Left'], 'sheet.command.insert-col-before', 3],
  ])('%j inserts as many as are selected with %s', (path, command, value) => {
    const { facade, executeCommand } = fakeFacade();
    const entries = contextMenuEntries(createContextMenuHandlers(() => facade, controllerSide()), false);
    find(entries, path).action?.();
    expect(executeCommand).toHaveBeenCalledWith(command, { value });
  });

  test('component commands do nothing without a workbook', () => {
    const executeCommand = vi.fn(async () => true);
    const facade = { executeCommand, getActiveWorkbook: () => null } as unknown as Facade;
    const handlers = createContextMenuHandlers(() => facade, controllerSide());
    for (const run of [handlers.cut, handlers.paste, handlers.clear, handlers.insertRowsAbove, handlers.deleteColumns]) run();
    expect(executeCommand).not.toHaveBeenCalled();
  });

  test.each([
    [['Insert Comment...'], 'openInsertCommentDialog', []],
    [['Edit Comment...'], 'openEditCommentDialog', []],
    [['Delete Comment'], 'deleteCurrentComment', []],
    [['Freeze', 'Freeze First Row'], 'freezeRows', [1]],
    [['Freeze', 'Freeze First Column'], 'freezeColumns', [1]],
    [['Protect Rows And Columns'], 'openSheetProtection', ['protect']],
    [['Conditional Formatting', 'Color Scale (2-color)'], 'cfColorScale', []],
    [['Conditional Formatting', 'Data Bar (blue)'], 'cfDataBar', []],
    [['Conditional Formatting', 'Highlight Cell > Greater Than...'], 'cfHighlightGreaterThan', []],
    [['Conditional Formatting', 'Highlight Cell > Less Than...'], 'cfHighlightLessThan', []],
    [['Conditional Formatting', 'Top/Bottom > Top 10...'], 'cfTop10', []],
    [['Conditional Formatting', 'Duplicate Values...'], 'cfDuplicateValues', []],
    [['Conditional Formatting', 'Text Contains...'], 'cfTextContains', []],
    [['Conditional Formatting', 'Clear Rules from Selection'], 'cfClearRules', []],
  ] as const)('%j calls the controller\'s %s', (path, name, args) => {
    const side = controllerSide();
    const entries = contextMenuEntries(createContextMenuHandlers(() => null, side), true);
    find(entries, [...path]).action?.();
    expect((side as unknown as Record<string, ReturnType<typeof vi.fn>>)[name]).toHaveBeenCalledWith(...args);
  });

  test('Unfreeze clears the rows first, then the columns', () => {
    const calls: string[] = [];
    const side = controllerSide();
    side.freezeRows = (count) => calls.push(`rows ${count}`);
    side.freezeColumns = (count) => calls.push(`columns ${count}`);
    const handlers: ContextMenuHandlers = createContextMenuHandlers(() => null, side);
    find(contextMenuEntries(handlers, false), ['Freeze', 'Unfreeze']).action?.();
    expect(calls).toEqual(['rows 0', 'columns 0']);
  });
});
