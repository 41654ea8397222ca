// Writing .xlsx files: the snapshot crosses to the engine's worker as JSON text (written in slices, so
// the window keeps drawing) and comes back as the archive's bytes.
import { callEngine } from './engine';
import { snapshotJsonText } from './json-slices';
import type { WorkbookSnapshot } from './snapshot-types';

export interface XlsxWriteOptions {
  workbookName?: string;
}

export const NO_SHEETS_ERROR = 'buildXlsx: snapshot has no sheets';

// Runs in the worker, so unlike a plain function it answers a promise; it rejects with the engine's text.
export async function buildXlsx(snapshot: WorkbookSnapshot, _opts?: XlsxWriteOptions): Promise<Uint8Array> {
  if (!snapshot || typeof snapshot !== 'object' || !snapshot.sheets || typeof snapshot.sheets !== 'object') {
    throw NO_SHEETS_ERROR;
  }
  return callEngine<Uint8Array>('buildXlsx', [await snapshotJsonText(snapshot)], 'envelope');
}
