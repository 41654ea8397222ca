// The card every modal dialog of the window shares: backdrop, card, title, footer, and the keys.
import { useEffect, useId, useRef, type ButtonHTMLAttributes, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import './dialogs.css';

export interface DialogKeyHandlers {
  /** Escape. */
  onCancel: () => void;
  /** Enter; when absent Enter is left to the focused element (e.g. a multi-line field). */
  onPrimary?: () => void;
}

/**
 * Catches Escape and Enter at window level in the capture phase while mounted, so the dialog answers
 * them before the spreadsheet or the menus see them.
 */
export function useDialogKeys(handlers: DialogKeyHandlers): void {
  const latest = useRef(handlers);
  latest.current = handlers;
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.isComposing) return;
      const plain = !event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey;
      if (event.key === 'Escape') {
        event.preventDefault();
        event.stopPropagation();
        latest.current.onCancel();
      } else if (event.key === 'Enter' && plain && latest.current.onPrimary) {
        event.preventDefault();
        event.stopPropagation();
        latest.current.onPrimary();
      }
    };
    window.addEventListener('keydown', onKeyDown, true);
    return () => window.removeEventListener('keydown', onKeyDown, true);
  }, []);
}

// Gives the focus back to whatever had it (usually the grid) when the dialog goes away.
function useRestoreFocus(): void {
  useEffect(() => {
    const before = document.activeElement;
    return () => {
      const now = document.activeElement;
      const lost = now === null || now === document.body;
      if (lost && before instanceof HTMLElement && before.isConnected) before.focus({ preventScroll: true });
    };
  }, []);
}

export interface DialogCardProps extends DialogKeyHandlers {
  title: string;
  /** Card width in px; never more than 90 % of the window. */
  width: number;
  footer?: ReactNode;
  children?: ReactNode;
  className?: string;
}

export function DialogCard({ title, width, footer, children, className, onCancel, onPrimary }: DialogCardProps) {
  const titleId = useId();
  useDialogKeys({ onCancel, onPrimary });
  useRestoreFocus();
  return createPortal(
    <div
      className="dialog-backdrop"
      // Only a press that starts on the backdrop itself cancels; a drag out of the card does not.
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onCancel();
      }}
    >
      <div
        className={className ? `dialog-card ${className}` : 'dialog-card'}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        style={{ width }}
      >
        <div className="dialog-card__header" id={titleId}>
          {title}
        </div>
        <div className="dialog-card__body">{children}</div>
        {footer !== undefined && <div className="dialog-card__footer">{footer}</div>}
      </div>
    </div>,
    document.body,
  );
}

export type DialogButtonVariant = 'ghost' | 'primary' | 'danger';

export function DialogButton({
  variant,
  className,
  ...rest
}: { variant: DialogButtonVariant } & ButtonHTMLAttributes<HTMLButtonElement>) {
  const classes = `dialog-button dialog-button--${variant}${className ? ` ${className}` : ''}`;
  return <button type="button" className={classes} {...rest} />;
}
