// The row of ten menus. A dropdown shows while the pointer is over its menu (styling only) or while
// its menu is clicked open; at most one menu is clicked open.
import { useEffect, useRef, useState } from 'react';
import { buildMenus, fileMenuFooter, type MenuInputs } from './menu-tree';
import { keepFocus, MenuEntries } from './MenuEntries';
import { slug, type MenuItem } from './menu-types';

function runItem(item: MenuItem): void {
  try {
    item.action?.();
  } catch (reason) {
    console.warn(`Tovals: menu item "${item.label}" failed: ${String(reason)}`);
  }
}

export function MenuBar(props: MenuInputs) {
  const [openMenu, setOpenMenu] = useState<string | null>(null);
  // After a choice the dropdown under the pointer steps aside until the pointer leaves its menu.
  const [stepAside, setStepAside] = useState<string | null>(null);
  const barRef = useRef<HTMLElement>(null);
  const menus = buildMenus(props);
  const footer = fileMenuFooter(props.currentPath, props.dirty);

  useEffect(() => {
    if (openMenu === null) return;
    const onPress = (event: PointerEvent) => {
      if (!barRef.current?.contains(event.target as Node)) setOpenMenu(null);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setOpenMenu(null);
    };
    // Capture: seen before the spreadsheet's own handlers can swallow the press.
    window.addEventListener('pointerdown', onPress, true);
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('pointerdown', onPress, true);
      window.removeEventListener('keydown', onKey);
    };
  }, [openMenu]);

  return (
    <nav className="menu-bar" role="menubar" aria-label="Main menu" data-testid="menu-bar" ref={barRef}>
      {menus.map((menu) => {
        const id = slug(menu.label);
        const open = openMenu === menu.label;
        const classes = ['menu-bar__menu'];
        if (open) classes.push('menu-bar__menu--open');
        if (stepAside === menu.label) classes.push('menu-bar__menu--aside');
        const choose = (item: MenuItem) => {
          setOpenMenu(null);
          setStepAside(menu.label);
          runItem(item);
        };
        return (
          <div
            key={menu.label}
            className={classes.join(' ')}
            // While one menu is clicked open, pointing at another moves the mark there, so that two
            // dropdowns never show at once; without a mark, hovering changes no state.
            onPointerEnter={() => {
              if (openMenu !== null && openMenu !== menu.label) setOpenMenu(menu.label);
            }}
            onPointerLeave={() => setStepAside((aside) => (aside === menu.label ? null : aside))}
          >
            <button
              type="button"
              role="menuitem"
              className="menu-bar__button"
              aria-haspopup="menu"
              aria-expanded={open}
              data-testid={`menu-${id}`}
              onMouseDown={keepFocus}
              onClick={() => {
                setStepAside(null);
                setOpenMenu((current) => (current === menu.label ? null : menu.label));
              }}
            >
              {menu.label}
            </button>
            <div className="menu-dropdown" role="menu" aria-label={menu.label} data-testid={`menu-${id}-dropdown`}>
              <MenuEntries entries={menu.items} onChoose={choose} testIdPrefix={`menu-item-${id}`} resetKey={openMenu} />
              {menu.label === 'File' && footer !== '' ? (
                <div className="menu-dropdown__footer" data-testid="menu-file-footer" title={footer}>
                  <bdi dir="ltr">{footer}</bdi>
                </div>
              ) : null}
            </div>
          </div>
        );
      })}
    </nav>
  );
}
