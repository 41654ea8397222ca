// The fixed top of the window: accent strip, menu bar, settings corner and document-name row. The
// theme id rides on the root so that the chrome's own styles can follow it.
import { MenuBar } from '../menu/MenuBar';
import type { MenuInputs } from '../menu/menu-tree';
import type { ProgressState } from '../controller/progress';
import { SettingsPopover } from '../theme/SettingsPopover';
import type { ThemeId } from '../theme/themes';
import { DocumentNameRow } from './DocumentNameRow';

export interface ChromeProps {
  themeId: ThemeId;
  onChangeTheme(id: ThemeId): void;
  menu: MenuInputs;
  progress: ProgressState | null;
}

export function Chrome(props: ChromeProps) {
  return (
    <header className="tovals-chrome" data-theme={props.themeId} data-testid="tovals-chrome">
      <div className="tovals-accent-strip" aria-hidden="true" />
      <MenuBar {...props.menu} />
      <div className="tovals-chrome__settings">
        <SettingsPopover themeId={props.themeId} onChangeTheme={props.onChangeTheme} />
      </div>
      <DocumentNameRow currentPath={props.menu.currentPath} dirty={props.menu.dirty} progress={props.progress} />
    </header>
  );
}
