// Insert > Chart...: the chart kind, the data block and an optional title.
import { useEffect, useRef, useState } from 'react';
import type { ChartKind } from '../../sheet-host/drawing-bridge';
import { DialogButton, DialogCard } from './DialogCard';
import './ChartDialog.css';

export interface ChartDialogResult {
  chartType: ChartKind;
  title: string;
  range: string;
}

export interface ChartDialogProps {
  initialRange: string;
  sheetName: string;
  onApply: (result: ChartDialogResult) => void;
  onCancel: () => void;
}

const KINDS: { kind: ChartKind; label: string }[] = [
  { kind: 'bar', label: 'Bar' },
  { kind: 'line', label: 'Line' },
  { kind: 'pie', label: 'Pie' },
];

// Letters, digits, a colon, letters, digits; anything else keeps the dialog open.
const RANGE_FORM = /^[A-Za-z]+\d+:[A-Za-z]+\d+$/;

export function chartDialogResult(kind: ChartKind, rangeText: string, titleText: string): ChartDialogResult | null {
  const range = rangeText.trim();
  if (!RANGE_FORM.test(range)) return null;
  return { chartType: kind, title: titleText.trim(), range };
}

export function chartDialogHint(sheetName: string): string {
  return `First column on ${sheetName || 'this sheet'} = categories.`;
}

export function ChartDialog({ initialRange, sheetName, onApply, onCancel }: ChartDialogProps) {
  const [kind, setKind] = useState<ChartKind>('bar');
  const [range, setRange] = useState(initialRange);
  const [title, setTitle] = useState('');
  const rangeRef = useRef<HTMLInputElement>(null);
  const titleRef = useRef<HTMLInputElement>(null);
  const latest = useRef({ kind, range, title, onApply });
  latest.current = { kind, range, title, onApply };

  const apply = () => {
    const { kind: k, range: r, title: t, onApply: done } = latest.current;
    const result = chartDialogResult(k, r, t);
    if (result) done(result);
  };

  useEffect(() => {
    rangeRef.current?.focus();
    rangeRef.current?.select();
  }, []);

  // Enter applies only from the two fields: on a button it keeps pressing that button.
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Enter' || event.isComposing || event.ctrlKey || event.altKey || event.metaKey || event.shiftKey) return;
      if (event.target !== rangeRef.current && event.target !== titleRef.current) return;
      event.preventDefault();
      event.stopPropagation();
      apply();
    };
    window.addEventListener('keydown', onKeyDown, true);
    return () => window.removeEventListener('keydown', onKeyDown, true);
  }, []);

  return (
    <DialogCard
      title="Insert Chart"
      width={380}
      className="chart-dialog"
      onCancel={onCancel}
      footer={
        <>
          <DialogButton variant="ghost" onClick={onCancel}>
            Cancel
          </DialogButton>
          <DialogButton variant="primary" onClick={apply}>
            Insert
          </DialogButton>
        </>
      }
    >
      <div className="chart-dialog__row">
        <span className="chart-dialog__label">Type</span>
        <div className="chart-dialog__kinds" role="group" aria-label="Type">
          {KINDS.map(({ kind: value, label }) => (
            <button
              key={value}
              type="button"
              className={`chart-dialog__kind${value === kind ? ' chart-dialog__kind--active' : ''}`}
              aria-pressed={value === kind}
              onClick={() => setKind(value)}
            >
              {label}
            </button>
          ))}
        </div>
      </div>
      <label className="chart-dialog__row">
        <span className="chart-dialog__label">Data range</span>
        <input
          ref={rangeRef}
          className="dialog-field chart-dialog__range"
          placeholder="A1:B5"
          value={range}
          spellCheck={false}
          onChange={(event) => setRange(event.target.value)}
        />
      </label>
      <div className="dialog-hint chart-dialog__hint">{chartDialogHint(sheetName)}</div>
      <label className="chart-dialog__row">
        <span className="chart-dialog__label">Title (optional)</span>
        <input
          ref={titleRef}
          className="dialog-field chart-dialog__title"
          placeholder="Untitled"
          value={title}
          onChange={(event) => setTitle(event.target.value)}
        />
      </label>
    </DialogCard>
  );
}
