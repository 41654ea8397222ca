// The window's own keyboard shortcuts. Every other key, the editing and formatting ones included,
// belongs to the spreadsheet component.

export type ShortcutAction =
  | 'doNew'
  | 'doOpen'
  | 'doSave'
  | 'doSaveAs'
  | 'openPrintModal'
  | 'openInsertCommentDialog'
  | 'toggleAutoFilter';

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
}

const SHORTCUTS: { key: string; shift: boolean; action: ShortcutAction }[] = [
  { key: 'n', shift: false, action: 'doNew' },
  { key: 'o', shift: false, action: 'doOpen' },
  { key: 's', shift: false, action: 'doSave' },
  { key: 's', shift: true, action: 'doSaveAs' },
  { key: 'p', shift: false, action: 'openPrintModal' },
  { key: 'm', shift: true, action: 'openInsertCommentDialog' },
  { key: 'l', shift: true, action: 'toggleAutoFilter' },
];

// While a cell editor is open the keys are the editor's.
export function matchShortcut(press: KeyPress, editing: boolean): ShortcutAction | null {
  if (editing || !(press.ctrlKey || press.metaKey) || typeof press.key !== 'string') return null;
  const key = press.key.toLowerCase();
  const shortcut = SHORTCUTS.find((entry) => entry.key === key && entry.shift === press.shiftKey);
  return shortcut ? shortcut.action : null;
}

// Install before the spreadsheet starts: it listens at the same place, and a key that is ours must
// not reach its own binding too (its auto-filter toggle would undo ours straight away).
export function installShortcuts(
  target: Pick<Window, 'addEventListener' | 'removeEventListener'>,
  options: { isActive(): boolean; isEditing(): boolean; run(action: ShortcutAction): void },
): () => void {
  const listener = (event: KeyboardEvent) => {
    if (!options.isActive()) return;
    const action = matchShortcut(event, options.isEditing());
    if (!action) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    options.run(action);
  };
  target.addEventListener('keydown', listener, true);
  return () => target.removeEventListener('keydown', listener, true);
}
