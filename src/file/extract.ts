// The live workbook out of the component, in the file's form.
import { loadMemoFor, restoreFromComponent } from '../sheet-host/adapter';
import type { WorkbookSnapshot } from './snapshot-types';

interface SavableWorkbookSource {
  getActiveWorkbook(): { getId(): string; save(): unknown } | null;
}

export function extractSnapshot(facade: SavableWorkbookSource): WorkbookSnapshot | undefined {
  try {
    const workbook = facade.getActiveWorkbook();
    if (!workbook) return undefined;
    const saved = workbook.save() as WorkbookSnapshot;
    if (!saved || typeof saved !== 'object') return undefined;
    return restoreFromComponent(saved, loadMemoFor(workbook.getId()));
  } catch (error) {
    console.error('Tovals: the workbook could not be saved from the grid:', error);
    return undefined;
  }
}
