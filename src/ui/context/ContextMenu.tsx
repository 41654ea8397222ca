// The right-click popup: the mini toolbar and the menu as one box at the pointer, the toolbar always
// the part nearest to it. Opened by the window's right-click listener, closed by Escape, a press
// outside it, or a choice.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { ContextMenuHandlers } from '../controller/context-handlers';
import { MenuEntries } from '../menu/MenuEntries';
import type { MenuItem } from '../menu/menu-types';
import { contextMenuEntries } from './context-menu-items';
import { MiniToolbar, type MiniToolbarHandlers } from './MiniToolbar';
import { nextFlipUp, popupPlacement, type PopupAnchor } from './placement';
import { CONTEXT_MENU_REQUEST, type ContextMenuRequest } from './right-click';
import './context.css';

export const POPUP_ID = 'tovals-chrome-popup';

export interface ContextMenuProps {
  handlers: ContextMenuHandlers;
}

interface OpenState extends PopupAnchor {
  // Counts openings, so that a new right click starts with closed palettes and fly-outs.
  serial: number;
}

function viewport() {
  return { width: window.innerWidth, height: window.innerHeight };
}

export function ContextMenu({ handlers }: ContextMenuProps) {
  const [open, setOpen] = useState<OpenState | null>(null);
  const [size, setSize] = useState({ width: 0, height: 0 });
  const popup = useRef<HTMLDivElement>(null);
  // Several right clicks may queue layouts: measuring always uses the newest click.
  const latestClick = useRef<{ x: number; y: number } | null>(null);

  useEffect(() => {
    const onRequest = (event: Event) => {
      const detail = (event as CustomEvent<ContextMenuRequest>).detail;
      if (!detail || !Number.isFinite(detail.x) || !Number.isFinite(detail.y)) return;
      latestClick.current = { x: detail.x, y: detail.y };
      setOpen((was) => ({ x: detail.x, y: detail.y, flipUp: false, serial: (was?.serial ?? 0) + 1 }));
    };
    window.addEventListener(CONTEXT_MENU_REQUEST, onRequest);
    return () => window.removeEventListener(CONTEXT_MENU_REQUEST, onRequest);
  }, []);

  const isOpen = open !== null;
  useEffect(() => {
    if (!isOpen) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      event.stopPropagation();
      setOpen(null);
    };
    const onPress = (event: Event) => {
      if (event.target instanceof Node && popup.current?.contains(event.target)) return;
      setOpen(null);
    };
    window.addEventListener('keydown', onKeyDown, true);
    window.addEventListener('pointerdown', onPress, true);
    return () => {
      window.removeEventListener('keydown', onKeyDown, true);
      window.removeEventListener('pointerdown', onPress, true);
    };
  }, [isOpen]);

  useLayoutEffect(() => {
    const element = popup.current;
    const click = latestClick.current;
    if (!open || !element || !click) return;
    const height = element.offsetHeight;
    if (element.offsetWidth !== size.width || height !== size.height) setSize({ width: element.offsetWidth, height });
    const flipUp = nextFlipUp({ ...open, y: click.y }, height, window.innerHeight);
    if (flipUp !== open.flipUp) setOpen({ ...open, x: click.x, y: click.y, flipUp });
  });

  if (!open) return null;
  const close = () => setOpen(null);
  const placement = popupPlacement(open, size.width, viewport(), size.height);
  const toolbarHandlers: MiniToolbarHandlers = {
    bold: handlers.bold,
    italic: handlers.italic,
    underline: handlers.underline,
    fillColor: handlers.fillColor,
    fontColor: handlers.fontColor,
    border: handlers.border,
    dismiss: close,
  };
  const choose = (item: MenuItem) => {
    close();
    item.action?.();
  };
  const toolbar = <MiniToolbar key={`toolbar-${open.serial}`} handlers={toolbarHandlers} palettesAbove={placement.palettesAbove} />;
  const menu = (
    <div className="tovals-context-menu" role="menu" aria-label="Cell" data-testid="context-menu">
      <MenuEntries entries={contextMenuEntries(handlers, handlers.hasComment())} onChoose={choose} testIdPrefix="context-menu" resetKey={open.serial} />
    </div>
  );
  const classes = ['tovals-chrome-popup'];
  if (open.flipUp) classes.push('tovals-chrome-popup--up');
  if (placement.panelsUp) classes.push('tovals-chrome-popup--panels-up');
  if (placement.panelsLeft) classes.push('tovals-chrome-popup--panels-left');
  return (
    <div
      id={POPUP_ID}
      ref={popup}
      className={classes.join(' ')}
      data-flip={open.flipUp ? 'up' : 'down'}
      style={{ left: placement.left, top: placement.top, bottom: placement.bottom }}
    >
      {open.flipUp ? menu : toolbar}
      {open.flipUp ? toolbar : menu}
    </div>
  );
}
