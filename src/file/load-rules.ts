// Decisions of the load that read only the record.
import type { WorkbookSnapshot } from './snapshot-types';

const SIZE_KEYS = ['columnData', 'rowData', 'defaultRowHeight'] as const;

// A record with any sizes of its own keeps them; an empty object still counts as sizes.
export function hasOwnSizes(snapshot: WorkbookSnapshot): boolean {
  const sheets = snapshot.sheets;
  if (!sheets || typeof sheets !== 'object') return false;
  return Object.values(sheets).some(
    (sheet) => !!sheet && typeof sheet === 'object' && SIZE_KEYS.some((key) => !!sheet[key]),
  );
}

// A defined name's 1-based sheet position -> the 0-based tab index it is scoped to, or null for the
// workbook (no position, or no such sheet).
export function sheetIndexForScope(localSheetId: unknown, sheetCount: number): number | null {
  if (typeof localSheetId !== 'number' || !Number.isInteger(localSheetId) || localSheetId <= 0) return null;
  return localSheetId - 1 < sheetCount ? localSheetId - 1 : null;
}
