// Writing .xlsx files: the snapshot crosses to the engine's worker as JSON text and comes back as the
// archive's bytes.
import { callEngine } from './engine';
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
  return buildXlsxFromText(JSON.stringify(snapshot));
}

// `text`: the record's JSON text (a save writes it in slices).
export function buildXlsxFromText(text: string): Promise<Uint8Array> {
  return callEngine<Uint8Array>('buildXlsx', [text], 'envelope');
}
