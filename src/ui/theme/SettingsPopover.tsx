import type { ThemeId } from './themes';

export function SettingsPopover(props: { themeId: ThemeId; onChangeTheme: (id: ThemeId) => void }) {
  void props;
  return null;
}
