// The native document file: the workbook record as JSON text, moved to and from disk by the host.
import { invoke } from '../host/bridge';
import { snapshotJsonText } from './json-slices';
import type { WorkbookSnapshot } from './snapshot-types';

// JSON.stringify already leaves out undefined fields, writes NaN and Infinity as null and keeps key
// order; two-space indentation, no byte-order mark and no trailing newline complete the format.
export function serializeTovals(snapshot: WorkbookSnapshot): string {
  return JSON.stringify(snapshot, null, 2);
}

export async function writeTovalsFile(path: string, snapshot: WorkbookSnapshot): Promise<void> {
  // The same text as serializeTovals, written in slices so that the window keeps drawing.
  await invoke<null>('write_tovals_file', { path, contents: await snapshotJsonText(snapshot, 2) });
}

// Answers the file's text; the caller parses it so that a syntax error reaches the open flow.
export function readTovalsFile(path: string): Promise<string> {
  return invoke<string>('read_tovals_file', { path });
}
