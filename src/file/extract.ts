// The live workbook out of the component, in the file's form.
import { loadMemoFor, restoreFromComponent, toArgbColor } from '../sheet-host/adapter';
import type { WorkbookSnapshot } from './snapshot-types';

interface SavableWorkbookSource {
  getActiveWorkbook(): { getId(): string; save(): unknown } | null;
}

// A tab colour chosen in the window is handed to the component as "#rrggbb" (the form it draws);
// the file keeps tab colours as ARGB text.
function tabColorsAsArgb(snapshot: WorkbookSnapshot): WorkbookSnapshot {
  const sheets = snapshot.sheets;
  if (!sheets || typeof sheets !== 'object') return snapshot;
  for (const sheet of Object.values(sheets)) {
    if (sheet && typeof sheet.tabColor === 'string' && sheet.tabColor.startsWith('#')) sheet.tabColor = toArgbColor(sheet.tabColor);
  }
  return snapshot;
}

export function extractSnapshot(facade: SavableWorkbookSource): WorkbookSnapshot | undefined {
  try {
    const workbook = facade.getActiveWorkbook();
    if (!workbook) return undefined;
    const saved = workbook.save() as WorkbookSnapshot;
    if (!saved || typeof saved !== 'object') return undefined;
    return tabColorsAsArgb(restoreFromComponent(saved, loadMemoFor(workbook.getId())));
  } catch (error) {
    console.error('Tovals: the workbook could not be saved from the grid:', error);
    return undefined;
  }
}
