// Reading .xlsx files: the engine parses the archive in its worker, so a large file never freezes the
// window; only the final JSON.parse runs here.
import { callEngine } from './engine';
import { parseRecord } from './record-text';
import type { WorkbookSnapshot } from './snapshot-types';

// `bytes` are moved to the worker: the caller's buffer is empty afterwards. The record comes in the
// grid's form: filled-down formulas already grouped as the component takes them (see
// sheet-host/adapter/formula-groups.ts), which the save takes apart again.
export async function importXlsx(bytes: Uint8Array, fileName: string): Promise<WorkbookSnapshot> {
  const json = await callEngine<string>('importXlsxForGrid', [bytes, fileName], 'envelope');
  return parseRecord<WorkbookSnapshot>(json);
}
