// Word import placeholder: the reader arrives with its own change.
import type { WorkbookSnapshot } from './snapshot-types';

export const DOCX_IMPORT_UNAVAILABLE = 'Word import is not available yet.';

export async function importDocx(_bytes: Uint8Array, _fileName: string): Promise<WorkbookSnapshot> {
  throw new Error(DOCX_IMPORT_UNAVAILABLE);
}
