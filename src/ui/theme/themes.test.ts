import { describe, expect, it } from 'vitest';
import { APP_THEMES, applyTheme, readStoredTheme, THEME_STORAGE_KEY, type ThemeStorage } from './themes';

function fakeStorage(initial: Record<string, string> = {}, failures: { read?: boolean; write?: boolean } = {}) {
  const values = new Map(Object.entries(initial));
  const storage: ThemeStorage = {
    getItem: (key) => {
      if (failures.read) throw new Error('storage disabled');
      return values.get(key) ?? null;
    },
    setItem: (key, value) => {
      if (failures.write) throw new Error('quota exceeded');
      values.set(key, value);
    },
  };
  return { storage, values };
}

function fakeRoot() {
  const vars = new Map<string, string>();
  const attributes = new Map<string, string>();
  return {
    vars,
    attributes,
    root: {
      style: { setProperty: (name: string, value: string | null) => void vars.set(name, String(value)) },
      setAttribute: (name: string, value: string) => void attributes.set(name, value),
    },
  };
}

const VARIABLES = [
  '--tovals-bg',
  '--tovals-surface',
  '--tovals-surface-2',
  '--tovals-surface-3',
  '--tovals-accent',
  '--tovals-accent-2',
  '--tovals-accent-fg',
  '--tovals-text',
  '--tovals-text-dim',
  '--tovals-muted',
  '--tovals-border',
];

describe('themes', () => {
  it('lists dark, light and easy, each setting every variable', () => {
    expect(APP_THEMES.map((theme) => [theme.id, theme.label])).toEqual([
      ['dark', 'Dark'],
      ['light', 'Light'],
      ['easy', 'Easy (High Contrast)'],
    ]);
    for (const theme of APP_THEMES) expect(Object.keys(theme.vars).sort()).toEqual([...VARIABLES].sort());
  });
});

describe('stored theme', () => {
  it.each([
    [{ [THEME_STORAGE_KEY]: 'light' }, 'light'],
    [{ [THEME_STORAGE_KEY]: 'easy' }, 'easy'],
    [{ [THEME_STORAGE_KEY]: 'dark' }, 'dark'],
    [{}, 'dark'],
    [{ [THEME_STORAGE_KEY]: '' }, 'dark'],
    [{ [THEME_STORAGE_KEY]: 'Light' }, 'dark'],
    [{ [THEME_STORAGE_KEY]: 'solarized' }, 'dark'],
    [{ [THEME_STORAGE_KEY]: '"light"' }, 'dark'],
    [{ 'tovals.print.showGrid': '1' }, 'dark'],
  ])('%j -> %s', (stored, expected) => {
    expect(readStoredTheme(fakeStorage(stored).storage)).toBe(expected);
  });

  it('is dark when storage cannot be read or does not exist', () => {
    expect(readStoredTheme(fakeStorage({ [THEME_STORAGE_KEY]: 'light' }, { read: true }).storage)).toBe('dark');
    expect(readStoredTheme(null)).toBe('dark');
  });
});

describe('applyTheme', () => {
  it('sets every variable of the theme on the root, marks the root and stores the id', () => {
    const { root, vars, attributes } = fakeRoot();
    const { storage, values } = fakeStorage();
    applyTheme('light', root, storage);
    expect(Object.fromEntries(vars)).toEqual(APP_THEMES[1].vars);
    expect(vars.get('--tovals-accent')).toBe('#00a86b');
    expect(attributes.get('data-tovals-theme')).toBe('light');
    expect(values.get(THEME_STORAGE_KEY)).toBe('light');
    expect(readStoredTheme(storage)).toBe('light');
  });

  it('replaces the variables of the previous theme', () => {
    const { root, vars } = fakeRoot();
    applyTheme('easy', root, null);
    applyTheme('dark', root, null);
    expect(Object.fromEntries(vars)).toEqual(APP_THEMES[0].vars);
  });

  it('does nothing for an unknown id', () => {
    const { root, vars, attributes } = fakeRoot();
    const { storage, values } = fakeStorage({ [THEME_STORAGE_KEY]: 'easy' });
    applyTheme('sepia', root, storage);
    expect(vars.size).toBe(0);
    expect(attributes.size).toBe(0);
    expect(values.get(THEME_STORAGE_KEY)).toBe('easy');
  });

  it('still recolours when the id cannot be stored', () => {
    const { root, vars } = fakeRoot();
    expect(() => applyTheme('easy', root, fakeStorage({}, { write: true }).storage)).not.toThrow();
    expect(vars.get('--tovals-accent')).toBe('#ffe600');
  });
});
