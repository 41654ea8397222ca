// The sheet protection dialog without the component: its texts, the attribute text a protect stores,
// and the check of a typed password before an unprotect.
import {
  hashSheetPassword,
  hasSheetPassword,
  parseProtectionAttrs,
  protectionAttrsText,
  verifySheetPassword,
} from '../../file/protection-hash';

export type ProtectionMode = 'protect' | 'unprotect';

export const PROTECTION_MESSAGES = {
  mismatch: 'Password and confirmation do not match.',
  noSheet: 'No active sheet.',
  noPermissions: 'The spreadsheet cannot lock sheets in this build (no permission service).',
  noPermissionId: 'The spreadsheet did not accept the protection (no permission was created).',
  passwordNeeded: 'This sheet has a password. Enter it to unprotect.',
  wrongPassword: 'The password is incorrect. The sheet stays protected.',
} as const;

export function unsupportedPasswordMessage(attrs: Record<string, string>): string {
  const algorithm = attrs.algorithmName ?? attrs.passwordAlgorithm;
  const form = algorithm ? `the ${algorithm} algorithm` : 'a password form';
  return `This sheet was protected with ${form}, which Tovals cannot check, so it cannot be unprotected here.`;
}

export function protectionTitle(mode: ProtectionMode): string {
  return mode === 'protect' ? 'Protect Sheet' : 'Unprotect Sheet';
}

export function protectionStateSuffix(locked: boolean): string {
  return locked ? ' — currently protected' : ' — currently unprotected';
}

export const PROTECT_NOTE =
  'Once protected, the active sheet becomes read-only in Tovals. You can unprotect from Review > Unprotect Sheet.';
export const UNPROTECT_NOTE = 'Unprotecting clears the protection state on the active sheet.';

export interface ProtectionRecordLike {
  locked?: unknown;
  rawAttrs?: unknown;
}

export function isLocked(protection: unknown): boolean {
  return !!protection && typeof protection === 'object' && (protection as ProtectionRecordLike).locked === true;
}

/** The mismatch error, or null when the pair may protect. */
export function passwordPairError(password: string, confirmation: string): string | null {
  return password !== '' && password !== confirmation ? PROTECTION_MESSAGES.mismatch : null;
}

// The password itself is never kept: only `sheet="1"` and, with a password, its salted hash.
export function protectionAttrsFor(password: string): string {
  return protectionAttrsText(password === '' ? null : hashSheetPassword(password));
}

/** Null when the sheet may be unprotected with `typed`, else the error line. */
export function unprotectError(rawAttrs: unknown, typed: string): string | null {
  const attrs = parseProtectionAttrs(typeof rawAttrs === 'string' ? rawAttrs : '');
  if (!hasSheetPassword(attrs)) return null;
  if (typed === '') return PROTECTION_MESSAGES.passwordNeeded;
  switch (verifySheetPassword(attrs, typed)) {
    case 'match':
      return null;
    case 'mismatch':
      return PROTECTION_MESSAGES.wrongPassword;
    case 'unsupported':
      return unsupportedPasswordMessage(attrs);
  }
}
