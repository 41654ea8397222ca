// Locking and unlocking the active sheet in the component, with its protection record kept on the
// sheet's live record so that the next save writes it and the dialog's state line reads it.
import type { FUniver } from '@univerjs/presets';
import {
  PROTECTION_MESSAGES,
  isLocked,
  protectionAttrsFor,
  unprotectError,
} from '../dialogs/sheet-protection';

export type ProtectionFacade = FUniver | null | undefined;

type FWorksheet = ReturnType<NonNullable<ReturnType<FUniver['getActiveWorkbook']>>['getActiveSheet']>;

export interface ActiveSheetState {
  sheetName: string | null;
  locked: boolean;
}

function activeWorksheet(facade: ProtectionFacade): FWorksheet | null {
  try {
    return facade?.getActiveWorkbook()?.getActiveSheet() ?? null;
  } catch {
    return null;
  }
}

// The component's live sheet record (its save copies it, keys it does not know included).
function liveRecord(sheet: FWorksheet): Record<string, unknown> {
  return sheet.getSheet().getConfig() as unknown as Record<string, unknown>;
}

export function activeSheetState(facade: ProtectionFacade): ActiveSheetState {
  const sheet = activeWorksheet(facade);
  if (!sheet) return { sheetName: null, locked: false };
  return { sheetName: sheet.getSheetName(), locked: isLocked(liveRecord(sheet).protection) };
}

function permissionOf(sheet: FWorksheet) {
  const permission = typeof sheet.getWorksheetPermission === 'function' ? sheet.getWorksheetPermission() : null;
  if (!permission) throw new Error(PROTECTION_MESSAGES.noPermissions);
  return permission;
}

function requireSheet(facade: ProtectionFacade): FWorksheet {
  const sheet = activeWorksheet(facade);
  if (!facade || !sheet) throw new Error(PROTECTION_MESSAGES.noSheet);
  return sheet;
}

export async function protectActiveSheet(facade: ProtectionFacade, password: string): Promise<void> {
  const sheet = requireSheet(facade);
  const permission = permissionOf(sheet);
  // A sheet locked by a loaded file is protected in the component already, and protecting it again throws.
  if (!permission.isProtected()) {
    const id = await permission.protect();
    if (!id) throw new Error(PROTECTION_MESSAGES.noPermissionId);
  }
  await permission.setPoint(facade!.Enum.WorksheetPermissionPoint.Edit, false);
  liveRecord(sheet).protection = { locked: true, rawAttrs: protectionAttrsFor(password) };
}

export async function unprotectActiveSheet(facade: ProtectionFacade, typed: string): Promise<void> {
  const sheet = requireSheet(facade);
  const permission = permissionOf(sheet);
  const record = liveRecord(sheet);
  const protection = record.protection as { rawAttrs?: unknown } | undefined;
  const refused = unprotectError(protection?.rawAttrs, typed);
  if (refused) throw new Error(refused);
  if (permission.isProtected()) await permission.unprotect();
  delete record.protection;
}
