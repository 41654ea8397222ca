// Reading and writing a workbook at a path, dispatched on the path's extension. The readers, writers
// and the component side come in as one record so that the dispatch can be exercised without them.
import { errorMessage } from './errors';
import { basename, DOCX_EXTENSION, getExtension, XLSX_EXTENSION } from './paths';
import { parseRecord } from './record-text';
import type { WorkbookSnapshot } from './snapshot-types';
import { TOVALS_INDENT } from './tovals';

export const WORKBOOK_EMPTY = 'Workbook is empty.';
export const WORD_READ_ONLY = 'Word documents can be opened but not saved; choose .xlsx or .tovals.';

export interface DocumentIo {
  readXlsxBytes(path: string): Promise<Uint8Array>;
  readDocxBytes(path: string): Promise<Uint8Array>;
  readTovalsText(path: string): Promise<string>;
  importXlsx(bytes: Uint8Array, fileName: string): Promise<WorkbookSnapshot>;
  importDocx(bytes: Uint8Array, fileName: string): Promise<WorkbookSnapshot>;
  loadSnapshot(snapshot: unknown): boolean;
  // Waits for the formula results of the latest edits, so that the file holds the values they give.
  settleFormulas(): Promise<void>;
  // The record of the live workbook: its cells are the component's own, not copies.
  extractSnapshot(): WorkbookSnapshot | undefined;
  prepareXlsxSnapshot(snapshot: WorkbookSnapshot): void;
  liftProgramState(snapshot: WorkbookSnapshot): void;
  // Follows the workbook's changes from now on.
  watchWorkbook(): WorkbookWatch;
  // The record's JSON text (`indent` as JSON.stringify's): in slices, the window going on meanwhile,
  // or at once.
  recordText(snapshot: WorkbookSnapshot, indent: number): Promise<string>;
  recordTextNow(snapshot: WorkbookSnapshot, indent: number): string;
  buildXlsx(text: string): Promise<Uint8Array>;
  writeXlsxBytes(path: string, bytes: Uint8Array): Promise<void>;
  writeTovalsText(path: string, text: string): Promise<void>;
}

export interface WorkbookWatch {
  changed(): boolean;
  stop(): void;
}


export type SaveResult = { ok: true; path: string } | { ok: false; error: string };

// The component's set-up of a workbook grows with the square of its sheets (5,000 take 13 s, 20,000
// two and a half minutes with the window frozen); past this a file is refused and the open one kept.
export const MAX_OPEN_SHEETS = 5000;

// Why the window cannot take this record, or null when it can.
export function tooLargeToOpen(snapshot: unknown): string | null {
  const sheets = snapshot && typeof snapshot === 'object' ? (snapshot as { sheets?: unknown }).sheets : undefined;
  if (!sheets || typeof sheets !== 'object') return null;
  const count = Object.keys(sheets).length;
  if (count <= MAX_OPEN_SHEETS) return null;
  const number = (n: number) => n.toLocaleString('en-US');
  return `it has ${number(count)} sheets, more than the ${number(MAX_OPEN_SHEETS)} a workbook can have here.`;
}

// Throws on a read, parse or reader failure; answers the load's own verdict otherwise.
export async function loadFromPath(io: DocumentIo, path: string): Promise<boolean> {
  const extension = getExtension(path);
  let snapshot: unknown;
  if (extension === XLSX_EXTENSION) {
    snapshot = await io.importXlsx(await io.readXlsxBytes(path), basename(path));
  } else if (extension === DOCX_EXTENSION) {
    snapshot = await io.importDocx(await io.readDocxBytes(path), basename(path));
  } else {
    snapshot = parseRecord(await io.readTovalsText(path));
  }
  const refusal = tooLargeToOpen(snapshot);
  if (refusal) throw new Error(refusal);
  return io.loadSnapshot(snapshot);
}

export async function saveToPath(io: DocumentIo, path: string): Promise<SaveResult> {
  try {
    const extension = getExtension(path);
    // Any other path is written natively, which would destroy a Word document of that name.
    if (extension === DOCX_EXTENSION) return { ok: false, error: WORD_READ_ONLY };
    await io.settleFormulas();
    const xlsx = extension === XLSX_EXTENSION;
    const indent = xlsx ? 0 : TOVALS_INDENT;
    const read = (): WorkbookSnapshot | undefined => {
      const snapshot = io.extractSnapshot();
      if (snapshot) {
        if (xlsx) io.prepareXlsxSnapshot(snapshot);
        else io.liftProgramState(snapshot);
      }
      return snapshot;
    };
    let text: string;
    const watch = io.watchWorkbook();
    try {
      let snapshot = read();
      if (!snapshot) return { ok: false, error: WORKBOOK_EMPTY };
      // The text of a large workbook is written in slices so that the window keeps going. The record
      // holds the live cells: an edit meanwhile (a row inserted halfway) could tear it, so after one the
      // workbook is read and written again at once.
      text = await io.recordText(snapshot, indent);
      if (watch.changed()) {
        snapshot = read();
        if (!snapshot) return { ok: false, error: WORKBOOK_EMPTY };
        text = io.recordTextNow(snapshot, indent);
      }
    } finally {
      watch.stop();
    }
    if (xlsx) await io.writeXlsxBytes(path, await io.buildXlsx(text));
    else await io.writeTovalsText(path, text);
    return { ok: true, path };
  } catch (reason) {
    return { ok: false, error: errorMessage(reason) };
  }
}
