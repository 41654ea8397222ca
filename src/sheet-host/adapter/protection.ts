// Sheet protection after a load. Protecting alone still lets the owner edit, and the component does
// not save its edit point: a reloaded sheet comes back protected but editable, and protecting it
// again throws. So protect only when not yet protected, then always deny editing.

export interface PermissionLike {
  isProtected(): boolean;
  protect(): Promise<unknown>;
  setPoint(point: never, value: boolean): Promise<void>;
}

export interface ProtectableSheet {
  getWorksheetPermission(): PermissionLike;
}

export async function lockSheet(sheet: ProtectableSheet, editPoint: unknown): Promise<void> {
  const permission = sheet.getWorksheetPermission();
  if (!permission.isProtected()) await permission.protect();
  await permission.setPoint(editPoint as never, false);
}
