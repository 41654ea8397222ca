// The right-click menu's entries, in the order they are drawn.
import type { ContextMenuHandlers } from '../controller/context-handlers';
import { SEPARATOR, type MenuEntry } from '../menu/menu-types';

export function contextMenuEntries(h: ContextMenuHandlers, cellHasComment: boolean): MenuEntry[] {
  const commentAction = (action: (() => void) | undefined) => (cellHasComment ? action : undefined);
  return [
    { label: 'Cut', shortcut: 'Ctrl+X', action: h.cut },
    { label: 'Copy', shortcut: 'Ctrl+C', action: h.copy },
    { label: 'Paste', shortcut: 'Ctrl+V', action: h.paste },
    {
      label: 'Paste Special',
      flyout: true,
      submenu: [
        { label: 'Values Only', shortcut: 'Ctrl+Shift+V', action: h.pasteValues },
        { label: 'Formatting Only', action: h.pasteFormats },
      ],
    },
    SEPARATOR,
    { label: 'Clear', action: h.clear },
    SEPARATOR,
    { label: 'Insert Comment...', action: h.insertComment },
    { label: 'Edit Comment...', action: commentAction(h.editComment) },
    { label: 'Delete Comment', action: commentAction(h.deleteComment) },
    SEPARATOR,
    {
      label: 'Insert',
      flyout: true,
      submenu: [
        { label: 'Rows Above', action: h.insertRowsAbove },
        { label: 'Rows Below', action: h.insertRowsBelow },
        SEPARATOR,
        { label: 'Columns Left', action: h.insertColumnsLeft },
        { label: 'Columns Right', action: h.insertColumnsRight },
        SEPARATOR,
        { label: 'Link', action: h.insertLink },
      ],
    },
    {
      label: 'Delete',
      flyout: true,
      submenu: [
        { label: 'Rows', action: h.deleteRows },
        { label: 'Columns', action: h.deleteColumns },
      ],
    },
    SEPARATOR,
    {
      label: 'Freeze',
      flyout: true,
      submenu: [
        { label: 'Freeze First Row', action: h.freezeFirstRow },
        { label: 'Freeze First Column', action: h.freezeFirstColumn },
        SEPARATOR,
        { label: 'Unfreeze', action: h.unfreeze },
      ],
    },
    { label: 'Protect Rows And Columns', action: h.protectSheet },
    SEPARATOR,
    {
      label: 'Conditional Formatting',
      flyout: true,
      submenu: [
        { label: 'Color Scale (2-color)', action: h.rules.cfColorScale },
        { label: 'Data Bar (blue)', action: h.rules.cfDataBar },
        SEPARATOR,
        { label: 'Highlight Cell > Greater Than...', action: h.rules.cfHighlightGreaterThan },
        { label: 'Highlight Cell > Less Than...', action: h.rules.cfHighlightLessThan },
        { label: 'Top/Bottom > Top 10...', action: h.rules.cfTop10 },
        { label: 'Duplicate Values...', action: h.rules.cfDuplicateValues },
        { label: 'Text Contains...', action: h.rules.cfTextContains },
        SEPARATOR,
        { label: 'Clear Rules from Selection', action: h.rules.cfClearRules },
      ],
    },
  ];
}
