// The four-dot settings button of the chrome's top-right corner and its panel: theme and About.
import { useEffect, useRef, useState } from 'react';
import { PRODUCT_NAME, PUBLISHER_NAME, SETTINGS_PRODUCT_LINE, TECHNOLOGY_LINE } from './about-text';
import { APP_THEMES, type ThemeId } from './themes';
import './settings-popover.css';

export function SettingsPopover({ themeId, onChangeTheme }: { themeId: ThemeId; onChangeTheme: (id: ThemeId) => void }) {
  const [open, setOpen] = useState(false);
  const rootRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    // Capture phase: the spreadsheet stops some presses from bubbling.
    const onPointerDown = (event: PointerEvent) => {
      if (!(event.target instanceof Node) || !rootRef.current?.contains(event.target)) setOpen(false);
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setOpen(false);
    };
    window.addEventListener('pointerdown', onPointerDown, true);
    window.addEventListener('keydown', onKeyDown, true);
    return () => {
      window.removeEventListener('pointerdown', onPointerDown, true);
      window.removeEventListener('keydown', onKeyDown, true);
    };
  }, [open]);

  return (
    <div className="settings-popover" ref={rootRef}>
      <button
        type="button"
        className={open ? 'settings-popover__trigger settings-popover__trigger--open' : 'settings-popover__trigger'}
        title="Settings"
        aria-label="Settings"
        aria-haspopup="true"
        aria-expanded={open}
        onClick={() => setOpen((was) => !was)}
      >
        <svg width="16" height="16" viewBox="0 0 16 16" aria-hidden="true" focusable="false">
          <circle cx="4" cy="4" r="2" fill="currentColor" />
          <circle cx="12" cy="4" r="2" fill="currentColor" />
          <circle cx="4" cy="12" r="2" fill="currentColor" />
          <circle cx="12" cy="12" r="2" fill="currentColor" />
        </svg>
      </button>
      {open && (
        <div className="settings-popover__panel" role="dialog" aria-label="Settings">
          <div className="settings-popover__heading">Settings</div>
          <section className="settings-popover__section">
            <div className="settings-popover__heading">Theme</div>
            {APP_THEMES.map((theme) => {
              const active = theme.id === themeId;
              return (
                <button
                  key={theme.id}
                  type="button"
                  className={active ? 'settings-popover__theme settings-popover__theme--active' : 'settings-popover__theme'}
                  title={theme.description}
                  aria-pressed={active}
                  onClick={() => onChangeTheme(theme.id)}
                >
                  <span className="settings-popover__mark" aria-hidden="true">
                    {active ? '●' : '○'}
                  </span>
                  {theme.label}
                </button>
              );
            })}
          </section>
          <section className="settings-popover__section">
            <div className="settings-popover__heading">About</div>
            <div className="settings-popover__about">
              <strong>{PRODUCT_NAME}</strong> — {PUBLISHER_NAME}
              <br />
              {SETTINGS_PRODUCT_LINE}
              <br />
              <span className="settings-popover__tech">{TECHNOLOGY_LINE}</span>
            </div>
          </section>
        </div>
      )}
    </div>
  );
}
