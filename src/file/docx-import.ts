// Reading .docx files: the engine turns the document's tables, text and pictures into a workbook in its
// worker, so a large document never freezes the window; only the final JSON.parse runs here.
import { callEngine } from './engine';
import { parseRecord } from './record-text';
import type { WorkbookSnapshot } from './snapshot-types';

// `bytes` are moved to the worker: the caller's buffer is empty afterwards.
export async function importDocx(bytes: Uint8Array, fileName: string): Promise<WorkbookSnapshot> {
  const json = await callEngine<string>('importDocx', [bytes, fileName], 'envelope');
  return parseRecord<WorkbookSnapshot>(json);
}
