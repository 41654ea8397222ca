// The small dialog before printing: whether the header line and the grid lines appear. Each change
// is reported at once, so the choice is kept even when the user cancels.
import { useEffect, useId, useRef } from 'react';
import { createPortal } from 'react-dom';
import type { PrintOptionsState } from '../controller/print-options';
import './print-options.css';

export interface PrintOptionsProps {
  options: PrintOptionsState;
  // The header line as it will print, e.g. "Untitled — Sheet1 — Tovals".
  headerPreview: string;
  onChange: (options: PrintOptionsState) => void;
  onPrint: () => void;
  onCancel: () => void;
}

export function PrintOptions({ options, headerPreview, onChange, onPrint, onCancel }: PrintOptionsProps) {
  const titleId = useId();
  const printRef = useRef<HTMLButtonElement>(null);
  const latest = useRef({ onCancel });
  latest.current = { onCancel };

  useEffect(() => {
    const before = document.activeElement;
    printRef.current?.focus();
    // Escape is the dialog's: the menu bar's own Escape handling must not see it.
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.isComposing) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      latest.current.onCancel();
    };
    window.addEventListener('keydown', onKeyDown, true);
    return () => {
      window.removeEventListener('keydown', onKeyDown, true);
      if (before instanceof HTMLElement && before.isConnected) before.focus({ preventScroll: true });
    };
  }, []);

  return createPortal(
    <div
      className="print-options"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onCancel();
      }}
    >
      <div className="print-options__card" role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <div>
          <div className="print-options__title" id={titleId}>
            Print
          </div>
          <div className="print-options__subtitle">Choose what to include on the printed page.</div>
        </div>
        <label className="print-options__row">
          <input
            type="checkbox"
            checked={options.showTitle}
            onChange={(event) => onChange({ ...options, showTitle: event.target.checked })}
          />
          <span className="print-options__label">Show page title</span>
          <span className="print-options__hint">{`“${options.showTitle ? headerPreview : 'no header'}”`}</span>
        </label>
        <label className="print-options__row">
          <input
            type="checkbox"
            checked={options.showGrid}
            onChange={(event) => onChange({ ...options, showGrid: event.target.checked })}
          />
          <span className="print-options__label">Show grid lines</span>
          <span className="print-options__hint">{`“${options.showGrid ? 'cell borders drawn' : 'clean white page'}”`}</span>
        </label>
        <div className="print-options__footer">
          <button type="button" className="print-options__button" onClick={onCancel}>
            Cancel
          </button>
          <button ref={printRef} type="button" className="print-options__button print-options__button--primary" onClick={onPrint}>
            Print
          </button>
        </div>
      </div>
    </div>,
    document.body,
  );
}
