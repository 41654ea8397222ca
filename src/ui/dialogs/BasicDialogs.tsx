// The dialog of the service's pending request: prompt, confirm, alert, colour picker or question.
import { useEffect, useRef, useState } from 'react';
import { argbToCss, COLOR_FIELD_MAX_LENGTH, COLOR_SWATCHES, isOpaqueArgb, normalizeColorInput } from './color-value';
import { DialogButton, DialogCard } from './DialogCard';
import type {
  AlertOptions,
  ColorPickerOptions,
  ConfirmOptions,
  PendingDialog,
  PromptOptions,
  QuestionAnswer,
  QuestionOptions,
} from './dialog-service';
import { checkPromptValue } from './prompt-value';

export function BasicDialogs({ pending }: { pending: PendingDialog | null }) {
  if (!pending) return null;
  // A replacing request gets a fresh dialog, not the field state of the one it replaced.
  const key = pending.id ?? pending.options.title;
  switch (pending.kind) {
    case 'prompt':
      return <PromptDialog key={key} options={pending.options} answer={pending.answer} />;
    case 'confirm':
      return <ConfirmDialog key={key} options={pending.options} answer={pending.answer} />;
    case 'alert':
      return <AlertDialog key={key} options={pending.options} answer={pending.answer} />;
    case 'colorPicker':
      return <ColorPickerDialog key={key} options={pending.options} answer={pending.answer} />;
    case 'question':
      return <QuestionDialog key={key} options={pending.options} answer={pending.answer} />;
  }
}

function useFocusSelect<T extends HTMLInputElement>() {
  const ref = useRef<T>(null);
  useEffect(() => {
    ref.current?.focus();
    ref.current?.select();
  }, []);
  return ref;
}

function PromptDialog({ options, answer }: { options: PromptOptions; answer: (value: string | null) => void }) {
  const [value, setValue] = useState(options.initialValue ?? '');
  const [error, setError] = useState<string | null>(null);
  const fieldRef = useFocusSelect();
  const apply = () => {
    const check = checkPromptValue(value, options.validate);
    if (check.ok) answer(check.value);
    else setError(check.error);
  };
  const cancel = () => answer(null);
  return (
    <DialogCard
      title={options.title}
      width={320}
      onCancel={cancel}
      onPrimary={apply}
      footer={
        <>
          <DialogButton variant="ghost" onClick={cancel}>
            Cancel
          </DialogButton>
          <DialogButton variant="primary" onClick={apply}>
            Apply
          </DialogButton>
        </>
      }
    >
      {options.message && <div className="dialog-hint">{options.message}</div>}
      <div>
        <input
          ref={fieldRef}
          className="dialog-field"
          type={options.isPassword ? 'password' : 'text'}
          autoComplete="off"
          spellCheck={false}
          placeholder={options.placeholder}
          value={value}
          aria-invalid={error !== null}
          onChange={(event) => {
            setValue(event.target.value);
            setError(null);
          }}
        />
        {error && (
          <div className="dialog-error" role="alert">
            {error}
          </div>
        )}
      </div>
    </DialogCard>
  );
}

function ConfirmDialog({ options, answer }: { options: ConfirmOptions; answer: (value: boolean) => void }) {
  const confirm = () => answer(true);
  const cancel = () => answer(false);
  return (
    <DialogCard
      title={options.title}
      width={360}
      onCancel={cancel}
      onPrimary={confirm}
      footer={
        <>
          <DialogButton variant="ghost" onClick={cancel}>
            {options.cancelLabel ?? 'Cancel'}
          </DialogButton>
          <DialogButton variant={options.danger ? 'danger' : 'primary'} onClick={confirm} autoFocus>
            {options.confirmLabel ?? 'OK'}
          </DialogButton>
        </>
      }
    >
      <div className="dialog-message">{options.message}</div>
    </DialogCard>
  );
}

function QuestionDialog({ options, answer }: { options: QuestionOptions; answer: (value: QuestionAnswer) => void }) {
  const cancel = () => answer('cancel');
  const primary = () => answer('primary');
  return (
    <DialogCard
      title={options.title}
      width={420}
      onCancel={cancel}
      onPrimary={primary}
      footer={
        <>
          <DialogButton variant="ghost" onClick={() => answer('secondary')}>
            {options.secondaryLabel}
          </DialogButton>
          <DialogButton variant="ghost" onClick={cancel}>
            {options.cancelLabel ?? 'Cancel'}
          </DialogButton>
          <DialogButton variant="primary" onClick={primary} autoFocus>
            {options.primaryLabel}
          </DialogButton>
        </>
      }
    >
      <div className="dialog-message">{options.message}</div>
    </DialogCard>
  );
}

function AlertDialog({ options, answer }: { options: AlertOptions; answer: () => void }) {
  const close = () => answer();
  return (
    <DialogCard
      title={options.title}
      width={360}
      onCancel={close}
      onPrimary={close}
      footer={
        <DialogButton variant="primary" onClick={close} autoFocus>
          OK
        </DialogButton>
      }
    >
      <div className="dialog-message">{options.message}</div>
    </DialogCard>
  );
}

function ColorPickerDialog({ options, answer }: { options: ColorPickerOptions; answer: (value: string | null) => void }) {
  const [value, setValue] = useState(() => normalizeColorInput(options.initialColor));
  const fieldRef = useFocusSelect();
  const valid = isOpaqueArgb(value);
  const apply = () => {
    if (valid) answer(value);
  };
  const cancel = () => answer(null);
  return (
    <DialogCard
      title={options.title}
      width={340}
      onCancel={cancel}
      onPrimary={apply}
      footer={
        <>
          <DialogButton variant="ghost" onClick={cancel}>
            Cancel
          </DialogButton>
          <DialogButton variant="primary" onClick={apply} disabled={!valid}>
            Apply
          </DialogButton>
        </>
      }
    >
      {options.message && <div className="dialog-hint">{options.message}</div>}
      <div className="color-picker__swatches">
        {COLOR_SWATCHES.map((swatch) => (
          <button
            key={swatch}
            type="button"
            className={swatch === value ? 'color-picker__swatch color-picker__swatch--current' : 'color-picker__swatch'}
            style={{ background: argbToCss(swatch) }}
            title={`#${swatch}`}
            aria-label={`#${swatch}`}
            onClick={() => setValue(swatch)}
          />
        ))}
      </div>
      <label className="color-picker__hex-row">
        <span className="color-picker__hex-label">Hex (AARRGGBB)</span>
        <input
          ref={fieldRef}
          className="dialog-field color-picker__hex-field"
          type="text"
          autoComplete="off"
          spellCheck={false}
          maxLength={COLOR_FIELD_MAX_LENGTH}
          placeholder="FF4472C4"
          value={value}
          aria-invalid={!valid}
          onChange={(event) => setValue(normalizeColorInput(event.target.value))}
        />
      </label>
      <div className="color-picker__preview" style={valid ? { background: argbToCss(value) } : undefined} aria-hidden="true" />
    </DialogCard>
  );
}
