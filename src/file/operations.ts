// The document operations: lifecycle, loading and extraction, the comment store, and the flows the
// controller runs, wired to the host, the engine and the component.
import type { FUniver, Univer } from '@univerjs/presets';
import { invoke } from '../host/bridge';
import { importDocx } from './docx-import';
import { extractSnapshot } from './extract';
import { addRecentFile, clearRecentFiles, getRecentFiles, rememberCurrentPath, restoreCurrentPath } from './host-state';
import { applyTitle, pickWorkbookToOpen, pickWorkbookToSave } from './dialogs';
import type { FlowDeps } from './flows';
import { loadFromPath, saveToPath, type DocumentIo, type SaveResult } from './lifecycle';
import { loadSnapshot, newWorkbook } from './load';
import { liftProgramState, prepareXlsxSnapshot } from './save-prepare';
import { writeTovalsFile } from './tovals';
import { buildXlsx } from './xlsx';
import { importXlsx } from './xlsx-import';

export * from './paths';
export * from './host-state';
export * from './dialogs';
export * from './comment-store';
export * from './flows';
export { loadSnapshot, newWorkbook, rebuildRenderStyleCache } from './load';
export { extractSnapshot } from './extract';
export { prepareXlsxSnapshot, prepareRecordForXlsx, liftProgramState } from './save-prepare';
export { WORKBOOK_EMPTY, WORD_READ_ONLY, type SaveResult } from './lifecycle';
export { createDirtyTracker } from '../sheet-host/adapter';

function asBytes(value: unknown): Uint8Array {
  if (value instanceof Uint8Array) return value;
  if (Array.isArray(value)) return Uint8Array.from(value as number[]);
  throw new Error('the host answered no bytes');
}

function documentIo(component: Univer | null, facade: FUniver): DocumentIo {
  return {
    readXlsxBytes: async (path) => asBytes(await invoke('read_xlsx_file', { path })),
    readDocxBytes: async (path) => asBytes(await invoke('read_docx_file', { path })),
    readTovalsText: (path) => invoke<string>('read_tovals_file', { path }),
    importXlsx,
    importDocx,
    loadSnapshot: (snapshot) => {
      if (!component) throw new Error('the spreadsheet is not ready');
      return loadSnapshot(component, facade, snapshot);
    },
    extractSnapshot: () => extractSnapshot(facade),
    prepareXlsxSnapshot: (snapshot) => prepareXlsxSnapshot(facade, snapshot),
    liftProgramState: (snapshot) => liftProgramState(facade, snapshot),
    buildXlsx: (snapshot) => buildXlsx(snapshot),
    writeXlsxBytes: async (path, contents) => {
      await invoke('write_xlsx_file', { path, contents });
    },
    writeTovalsFile,
  };
}

export function loadWorkbookFromPath(component: Univer, facade: FUniver, path: string): Promise<boolean> {
  return loadFromPath(documentIo(component, facade), path);
}

export function saveWorkbookToPath(facade: FUniver, path: string): Promise<SaveResult> {
  return saveToPath(documentIo(null, facade), path);
}

// Everything the flows need, for the controller; it adds how to show an alert and how to re-render.
export function createFlowDeps(
  component: Univer,
  facade: FUniver,
  view: Pick<FlowDeps, 'alert' | 'changed'> & Partial<Pick<FlowDeps, 'applyTitle'>>,
): FlowDeps {
  return {
    newWorkbook: () => newWorkbook(facade),
    loadWorkbookFromPath: (path) => loadWorkbookFromPath(component, facade, path),
    saveWorkbookToPath: (path) => saveWorkbookToPath(facade, path),
    pickWorkbookToOpen,
    pickWorkbookToSave,
    rememberCurrentPath,
    restoreCurrentPath,
    getRecentFiles,
    addRecentFile,
    clearRecentFiles,
    applyTitle: (title) => void applyTitle(title),
    ...view,
  };
}
