export type ThemeId = 'dark' | 'light' | 'easy';

export interface ThemeDef {
  id: ThemeId;
  label: string;
  description: string;
  vars: Record<string, string>;
}

export const THEME_STORAGE_KEY = 'tovals.theme';
export const APP_THEMES: ThemeDef[] = [];

export function readStoredTheme(): ThemeId {
  return 'dark';
}

export function applyTheme(id: string): void {
  void id;
}
