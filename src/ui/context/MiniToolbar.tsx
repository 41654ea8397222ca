// The small formatting bar of the right-click popup: bold, italic, underline, fill and font colour
// palettes, and the border panel. Toggles keep the popup open so several can be applied in a row;
// a colour or border pick closes it.
import { useEffect, useRef, useState } from 'react';
import { keepFocus } from '../menu/MenuEntries';
import type { MiniToolbarActions } from '../controller/context-handlers';
import type { BorderChoice } from './format-actions';
import { BORDER_PICKS, FILL_PALETTE, FONT_PALETTE, chooserColorToArgb, swatchPaint } from './palettes';

export interface MiniToolbarHandlers extends MiniToolbarActions {
  dismiss(): void;
}

type OpenPalette = 'fill' | 'font' | 'border' | null;

export interface MiniToolbarProps {
  handlers: MiniToolbarHandlers;
  palettesAbove: boolean;
}

function ColorPalette(props: { kind: 'fill' | 'font'; colors: string[]; onPick(argb: string): void }) {
  const chooser = useRef<HTMLInputElement>(null);
  const onPick = useRef(props.onPick);
  onPick.current = props.onPick;
  // "change" fires once when the chooser closes with a colour; React's onChange would fire on every step.
  useEffect(() => {
    const input = chooser.current;
    if (!input) return;
    const onChange = () => {
      const argb = chooserColorToArgb(input.value);
      if (argb) onPick.current(argb);
    };
    input.addEventListener('change', onChange);
    return () => input.removeEventListener('change', onChange);
  }, []);
  return (
    <div className="mini-toolbar__palette" role="group" aria-label={props.kind === 'fill' ? 'Fill color' : 'Font color'} data-testid={`mini-toolbar-${props.kind}-palette`}>
      <div className="mini-toolbar__swatches">
        {props.colors.map((argb) => (
          <button
            key={argb}
            type="button"
            className="mini-toolbar__swatch"
            style={{ background: swatchPaint(argb) }}
            title={argb}
            aria-label={argb}
            data-testid={`mini-toolbar-${props.kind}-${argb}`}
            onClick={() => props.onPick(argb)}
          />
        ))}
      </div>
      <button
        type="button"
        className="mini-toolbar__more"
        title="More colors"
        aria-label="More colors"
        data-testid={`mini-toolbar-${props.kind}-more`}
        onClick={() => chooser.current?.click()}
      >
        +
      </button>
      <input ref={chooser} type="color" className="mini-toolbar__chooser" tabIndex={-1} aria-hidden="true" defaultValue="#000000" />
    </div>
  );
}

function BorderPanel(props: { onPick(choice: BorderChoice): void }) {
  return (
    <div className="mini-toolbar__palette mini-toolbar__borders" role="group" aria-label="Borders" data-testid="mini-toolbar-border-panel">
      {BORDER_PICKS.map((pick) => (
        <button
          key={pick.choice}
          type="button"
          className={`mini-toolbar__border mini-toolbar__border--${pick.choice}`}
          title={pick.title}
          aria-label={pick.title}
          data-testid={`mini-toolbar-border-${pick.choice}`}
          onClick={() => props.onPick(pick.choice)}
        >
          <span className="mini-toolbar__border-box" />
        </button>
      ))}
    </div>
  );
}

export function MiniToolbar({ handlers, palettesAbove }: MiniToolbarProps) {
  const [open, setOpen] = useState<OpenPalette>(null);
  const toggle = (run: () => void) => () => {
    setOpen(null);
    run();
  };
  const paletteButton = (kind: Exclude<OpenPalette, null>, face: string, title: string) => (
    <button
      type="button"
      className={`mini-toolbar__button${open === kind ? ' mini-toolbar__button--open' : ''}`}
      title={title}
      aria-label={title}
      aria-expanded={open === kind}
      data-testid={`mini-toolbar-${kind}`}
      onClick={() => setOpen((was) => (was === kind ? null : kind))}
    >
      {face}
    </button>
  );
  const pickThenClose = <T,>(apply: (value: T) => void) => (value: T) => {
    setOpen(null);
    apply(value);
    handlers.dismiss();
  };
  return (
    <div className={`mini-toolbar${palettesAbove ? ' mini-toolbar--palettes-above' : ''}`} role="toolbar" aria-label="Formatting" data-testid="mini-toolbar" onMouseDown={keepFocus}>
      <button type="button" className="mini-toolbar__button mini-toolbar__button--bold" title="Bold (Ctrl+B)" aria-label="Bold" data-testid="mini-toolbar-bold" onClick={toggle(handlers.bold)}>
        B
      </button>
      <button type="button" className="mini-toolbar__button mini-toolbar__button--italic" title="Italic (Ctrl+I)" aria-label="Italic" data-testid="mini-toolbar-italic" onClick={toggle(handlers.italic)}>
        I
      </button>
      <button type="button" className="mini-toolbar__button mini-toolbar__button--underline" title="Underline (Ctrl+U)" aria-label="Underline" data-testid="mini-toolbar-underline" onClick={toggle(handlers.underline)}>
        U
      </button>
      <span className="mini-toolbar__divider" aria-hidden="true" />
      {paletteButton('fill', '▣', 'Fill color')}
      {paletteButton('font', 'A', 'Font color')}
      <span className="mini-toolbar__divider" aria-hidden="true" />
      {paletteButton('border', '⊞', 'Borders')}
      {open === 'fill' ? <ColorPalette kind="fill" colors={FILL_PALETTE} onPick={pickThenClose(handlers.fillColor)} /> : null}
      {open === 'font' ? <ColorPalette kind="font" colors={FONT_PALETTE} onPick={pickThenClose(handlers.fontColor)} /> : null}
      {open === 'border' ? <BorderPanel onPick={pickThenClose(handlers.border)} /> : null}
    </div>
  );
}
