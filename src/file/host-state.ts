// What the host keeps for the page: the current document path and the recent-files list. None of
// these failures is the user's business, so each is logged and answered with a neutral value.
import { invoke } from '../host/bridge';

export interface RecentEntry {
  path: string;
  ts: string;
}

function warn(what: string, reason: unknown): void {
  console.warn(`Tovals: ${what}: ${reason instanceof Error ? reason.message : String(reason)}`);
}

export async function rememberCurrentPath(path: string | null): Promise<void> {
  try {
    await invoke<null>('set_current_path', { path });
  } catch (reason) {
    warn('could not remember the current path', reason);
  }
}

export async function restoreCurrentPath(): Promise<string | null> {
  try {
    const path = await invoke<string | null>('get_current_path');
    return typeof path === 'string' && path !== '' ? path : null;
  } catch (reason) {
    warn('could not restore the current path', reason);
    return null;
  }
}

function asRecentList(value: unknown): RecentEntry[] {
  if (!Array.isArray(value)) return [];
  return value.filter(
    (entry): entry is RecentEntry => !!entry && typeof entry === 'object' && typeof (entry as RecentEntry).path === 'string',
  );
}

export async function getRecentFiles(): Promise<RecentEntry[]> {
  try {
    return asRecentList(await invoke<unknown>('recent_files_get'));
  } catch (reason) {
    warn('could not load the recent files', reason);
    return [];
  }
}

export async function addRecentFile(path: string): Promise<RecentEntry[]> {
  try {
    return asRecentList(await invoke<unknown>('recent_files_add', { path }));
  } catch (reason) {
    warn('could not add to the recent files', reason);
    return [];
  }
}

export async function clearRecentFiles(): Promise<void> {
  try {
    await invoke<null>('recent_files_clear');
  } catch (reason) {
    warn('could not clear the recent files', reason);
  }
}
