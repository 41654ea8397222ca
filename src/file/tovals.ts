// The native document file: the workbook record as JSON text, moved to and from disk by the host.
import { invoke } from '../host/bridge';
import type { WorkbookSnapshot } from './snapshot-types';

export const TOVALS_INDENT = 2;

// JSON.stringify already leaves out undefined fields, writes NaN and Infinity as null and keeps key
// order; two-space indentation, no byte-order mark and no trailing newline complete the format.
export function serializeTovals(snapshot: WorkbookSnapshot): string {
  return JSON.stringify(snapshot, null, TOVALS_INDENT);
}

// `text`: serializeTovals of the record, or the same text written in slices.
export async function writeTovalsText(path: string, text: string): Promise<void> {
  await invoke<null>('write_tovals_file', { path, contents: text });
}

// Answers the file's text; the caller parses it so that a syntax error reaches the open flow.
export function readTovalsFile(path: string): Promise<string> {
  return invoke<string>('read_tovals_file', { path });
}
