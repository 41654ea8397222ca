// Column width or row height in pixels for the selected columns or rows.
import { useEffect, useRef } from 'react';
import { DialogButton, DialogCard } from './DialogCard';
import { initialSizeValue, MAX_STEP_SIZE_PX, MIN_SIZE_PX, parseSizeInput } from './size-value';

export type SizeDialogMode = 'column' | 'row';

export interface SizeDialogProps {
  mode: SizeDialogMode;
  rangeLabel: string;
  initialPx: number;
  onApply: (px: number) => void;
  onCancel: () => void;
}

export function sizeDialogTitle(mode: SizeDialogMode): string {
  return mode === 'column' ? 'Column Width' : 'Row Height';
}

export function SizeDialog({ mode, rangeLabel, initialPx, onApply, onCancel }: SizeDialogProps) {
  const fieldRef = useRef<HTMLInputElement>(null);
  useEffect(() => {
    fieldRef.current?.focus();
    fieldRef.current?.select();
  }, []);
  // Read from the field itself: a number field reports what was typed only through its value.
  const apply = () => {
    const px = parseSizeInput(fieldRef.current?.value ?? '');
    if (px !== null) onApply(px);
  };
  const title = sizeDialogTitle(mode);
  return (
    <DialogCard
      title={title}
      width={320}
      onCancel={onCancel}
      onPrimary={apply}
      footer={
        <>
          <DialogButton variant="ghost" onClick={onCancel}>
            Cancel
          </DialogButton>
          <DialogButton variant="primary" onClick={apply}>
            Apply
          </DialogButton>
        </>
      }
    >
      <label className="size-dialog__row">
        <span className="size-dialog__label">{`${title} (px)`}</span>
        <input
          ref={fieldRef}
          className="dialog-field size-dialog__field"
          type="number"
          min={MIN_SIZE_PX}
          max={MAX_STEP_SIZE_PX}
          step={1}
          defaultValue={initialSizeValue(initialPx)}
        />
      </label>
      <div className="size-dialog__range">{rangeLabel}</div>
    </DialogCard>
  );
}
