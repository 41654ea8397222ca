// Page-side client of the engine worker. Calls go by function name so that new engine entry points
// need no change here beyond a typed wrapper.
import { errorText, transferablesOf, type EngineRequest, type EngineResponse, type ResultShape } from './engine-protocol';

interface Pending {
  resolve(value: unknown): void;
  reject(reason: string): void;
}

let worker: Worker | null = null;
let nextId = 1;
const pending = new Map<number, Pending>();

function failAll(message: string): void {
  for (const entry of pending.values()) entry.reject(message);
  pending.clear();
}

function engineWorker(): Worker {
  if (worker) return worker;
  const created = new Worker(new URL('./engine-worker.ts', import.meta.url), { type: 'classic' });
  created.addEventListener('message', (event: MessageEvent<EngineResponse>) => {
    const response = event.data;
    const entry = pending.get(response.id);
    if (!entry) return;
    pending.delete(response.id);
    if (response.ok) entry.resolve(response.value);
    else entry.reject(response.error);
  });
  created.addEventListener('error', (event) => {
    event.preventDefault();
    failAll(`engine worker failed: ${event.message || 'unknown error'}`);
    created.terminate();
    if (worker === created) worker = null;
  });
  worker = created;
  return created;
}

type RequestBody = { op: 'load' } | { op: 'call'; fn: string; args: unknown[]; result: ResultShape };

function request<T>(body: RequestBody, transfer: Transferable[] = []): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const id = nextId++;
    pending.set(id, { resolve: resolve as (value: unknown) => void, reject });
    try {
      engineWorker().postMessage({ id, ...body } as EngineRequest, transfer);
    } catch (reason) {
      pending.delete(id);
      reject(errorText(reason));
    }
  });
}

// Byte arguments are transferred: the caller's buffers are detached afterwards.
export function callEngine<T>(fn: string, args: unknown[] = [], result: ResultShape = 'raw'): Promise<T> {
  return request<T>({ op: 'call', fn, args, result }, transferablesOf(args));
}

export function loadEngine(): Promise<void> {
  return request<void>({ op: 'load' });
}

export function engineVersion(): Promise<string> {
  return callEngine<string>('engineVersion');
}

// How many threads compress a save's large parts: more than 1 where the page may share memory.
export function engineThreads(): Promise<number> {
  return callEngine<number>('engineThreads');
}

export interface ZipEntryInfo {
  name: string;
  method: number;
  compressedSize: number;
  size: number;
  crc32: number;
}

export function zipListEntries(bytes: Uint8Array): Promise<ZipEntryInfo[]> {
  return callEngine<ZipEntryInfo[]>('zipListEntries', [bytes], 'envelope');
}

// Text parts in, archive bytes out (raw DEFLATE level 6, the container the workbook writer uses).
export function zipBuild(entries: { name: string; text: string }[]): Promise<Uint8Array> {
  return callEngine<Uint8Array>('zipBuild', [JSON.stringify(entries)], 'envelope');
}
