// Review > Protect Sheet... and Unprotect Sheet...: lock or unlock the active sheet, with an optional
// password checked before unlocking.
import type { FUniver } from '@univerjs/presets';
import { useEffect, useRef, useState } from 'react';
import { activeSheetState, protectActiveSheet, unprotectActiveSheet } from '../controller/protection-handlers';
import { DialogButton, DialogCard } from './DialogCard';
import {
  PROTECT_NOTE,
  UNPROTECT_NOTE,
  passwordPairError,
  protectionStateSuffix,
  protectionTitle,
  type ProtectionMode,
} from './sheet-protection';
import './name-manager.css';

export interface SheetProtectionDialogProps {
  mode: ProtectionMode;
  facade: FUniver | null;
  onClose: () => void;
}

// Hashing a password spins 100,000 times: let the running state paint before the thread is busy.
function nextFrame(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
}

export function SheetProtectionDialog({ mode, facade, onClose }: SheetProtectionDialogProps) {
  const [password, setPassword] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [running, setRunning] = useState(false);
  const runningRef = useRef(false);
  const passwordRef = useRef<HTMLInputElement>(null);
  const [state] = useState(() => activeSheetState(facade));
  useEffect(() => passwordRef.current?.focus(), []);

  const run = async () => {
    if (runningRef.current || !facade) return;
    setError(null);
    if (mode === 'protect') {
      const mismatch = passwordPairError(password, confirmation);
      if (mismatch) {
        setError(mismatch);
        return;
      }
    }
    runningRef.current = true;
    setRunning(true);
    try {
      await nextFrame();
      if (mode === 'protect') await protectActiveSheet(facade, password);
      else await unprotectActiveSheet(facade, password);
      onClose();
    } catch (reason) {
      setError(reason instanceof Error ? reason.message : String(reason));
    } finally {
      runningRef.current = false;
      setRunning(false);
    }
  };

  const cancel = () => {
    if (!runningRef.current) onClose();
  };
  const primary = mode === 'protect' ? 'Protect' : 'Unprotect';

  return (
    <DialogCard
      title={protectionTitle(mode)}
      width={320}
      onCancel={cancel}
      onPrimary={() => void run()}
      footer={
        <>
          <DialogButton variant="ghost" onClick={cancel} disabled={running}>
            Cancel
          </DialogButton>
          <DialogButton variant="primary" onClick={() => void run()} disabled={running || !facade}>
            {primary}
          </DialogButton>
        </>
      }
    >
      <div className="sheet-protection__state" data-testid="protection-state">
        Active sheet: <b>{state.sheetName ?? '(unknown)'}</b>
        {protectionStateSuffix(state.locked)}
      </div>
      <label className="sheet-protection__field">
        <span>Password (optional)</span>
        <input
          ref={passwordRef}
          type="password"
          className="dialog-field"
          autoComplete="off"
          placeholder={mode === 'protect' ? 'Leave blank to protect without password' : 'Enter password'}
          value={password}
          onChange={(event) => setPassword(event.target.value)}
        />
      </label>
      {mode === 'protect' ? (
        <label className="sheet-protection__field">
          <span>Confirm password</span>
          <input
            type="password"
            className="dialog-field"
            autoComplete="off"
            value={confirmation}
            onChange={(event) => setConfirmation(event.target.value)}
          />
        </label>
      ) : null}
      <div className="dialog-error" role="alert" data-testid="protection-error">
        {error ?? ''}
      </div>
      <div className="sheet-protection__note">{mode === 'protect' ? PROTECT_NOTE : UNPROTECT_NOTE}</div>
    </DialogCard>
  );
}
