import { describe, expect, test, vi } from 'vitest';
import { installShortcuts, matchShortcut, type KeyPress } from './shortcuts';

function press(key: string, mods: Partial<KeyPress> = {}): KeyPress {
  return { key, ctrlKey: false, metaKey: false, shiftKey: false, ...mods };
}

describe('global shortcuts', () => {
  test.each([
    ['Ctrl+N', press('n', { ctrlKey: true }), 'doNew'],
    ['Ctrl+O', press('o', { ctrlKey: true }), 'doOpen'],
    ['Ctrl+S', press('s', { ctrlKey: true }), 'doSave'],
    ['Ctrl+Shift+S (key reported in capitals)', press('S', { ctrlKey: true, shiftKey: true }), 'doSaveAs'],
    ['Meta+S', press('s', { metaKey: true }), 'doSave'],
    ['Ctrl+P', press('p', { ctrlKey: true }), 'openPrintModal'],
    ['Ctrl+Shift+M', press('M', { ctrlKey: true, shiftKey: true }), 'openInsertCommentDialog'],
    ['Ctrl+Shift+L', press('L', { ctrlKey: true, shiftKey: true }), 'toggleAutoFilter'],
    ['Ctrl+Shift+N is not New', press('N', { ctrlKey: true, shiftKey: true }), null],
    ['Ctrl+Shift+P is not Print', press('P', { ctrlKey: true, shiftKey: true }), null],
    ['Ctrl+M without Shift', press('m', { ctrlKey: true }), null],
    ['Ctrl+L without Shift', press('l', { ctrlKey: true }), null],
    ['plain S', press('s'), null],
    ['Shift+S without Ctrl', press('S', { shiftKey: true }), null],
    ['Ctrl+Z belongs to the grid', press('z', { ctrlKey: true }), null],
    ['Ctrl+B belongs to the grid', press('b', { ctrlKey: true }), null],
  ])('%s', (_name, key, expected) => {
    expect(matchShortcut(key, false)).toBe(expected);
  });

  test('nothing is taken from an open cell editor', () => {
    expect(matchShortcut(press('s', { ctrlKey: true }), true)).toBeNull();
    expect(matchShortcut(press('S', { ctrlKey: true, shiftKey: true }), true)).toBeNull();
  });

  test('once active, a matched key is taken from the browser and the grid; others pass through untouched', () => {
    let listener: ((event: KeyboardEvent) => void) | undefined;
    const target = {
      addEventListener: (_type: string, handler: (event: KeyboardEvent) => void) => {
        listener = handler;
      },
      removeEventListener: vi.fn(),
    };
    const run = vi.fn();
    let editing = false;
    let active = false;
    const remove = installShortcuts(target as never, { isActive: () => active, isEditing: () => editing, run });
    const event = (key: string, mods: Partial<KeyPress>) => ({ ...press(key, mods), preventDefault: vi.fn(), stopImmediatePropagation: vi.fn() });

    const early = event('s', { ctrlKey: true });
    listener?.(early as never);
    expect(early.preventDefault).not.toHaveBeenCalled();
    expect(run).not.toHaveBeenCalled();

    active = true;
    const save = event('s', { ctrlKey: true });
    listener?.(save as never);
    expect(run).toHaveBeenLastCalledWith('doSave');
    expect(save.preventDefault).toHaveBeenCalled();
    expect(save.stopImmediatePropagation).toHaveBeenCalled();

    const copy = event('c', { ctrlKey: true });
    listener?.(copy as never);
    expect(copy.preventDefault).not.toHaveBeenCalled();
    expect(copy.stopImmediatePropagation).not.toHaveBeenCalled();

    editing = true;
    const whileEditing = event('s', { ctrlKey: true });
    listener?.(whileEditing as never);
    expect(whileEditing.preventDefault).not.toHaveBeenCalled();
    expect(run).toHaveBeenCalledTimes(1);

    remove();
    expect(target.removeEventListener).toHaveBeenCalledWith('keydown', listener, true);
  });
});
