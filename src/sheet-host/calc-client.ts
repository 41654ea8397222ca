// The page's side of our calculation's worker: a second engine worker of its own (a long save in the
// file engine's worker must not hold up results), holding each open workbook as the engine's
// CalcWorkbook. Calls go by function name, as the file engine's do.
import { errorText, type EngineRequest, type EngineResponse } from '../file/engine-protocol';

export interface CalcPort {
  // The engine's {ok, value | error} envelope, unwrapped: resolves with the value, rejects with the error.
  call<T>(fn: string, args: unknown[]): Promise<T>;
  close(): void;
}

// A changed cell as the engine answers it.
export interface ChangedCell {
  sheet: string;
  row: number;
  column: number;
  v: unknown;
  t?: number;
  // The number format the result takes in a cell without one of its own (a date from DATE, say).
  pattern?: string;
  // A dynamic array's anchor: the rows and columns it spills over ([1, 1] when blocked).
  spill?: [number, number];
}

export interface OpenedBook {
  book: number;
  changed: ChangedCell[];
}

export interface AppliedEdits {
  changed: ChangedCell[];
  warnings: string[];
}

export function createCalcWorker(): Worker {
  return new Worker(new URL('../file/engine-worker.ts', import.meta.url), { type: 'classic', name: 'calculation' });
}

// Requests answered in the order sent; a worker that fails fails every call still waiting.
export function workerPort(worker: Pick<Worker, 'postMessage' | 'addEventListener' | 'terminate'>): CalcPort {
  let nextId = 1;
  const pending = new Map<number, { resolve(value: unknown): void; reject(reason: Error): void }>();
  worker.addEventListener('message', (event: Event) => {
    const response = (event as MessageEvent<EngineResponse>).data;
    const entry = pending.get(response.id);
    if (!entry) return;
    pending.delete(response.id);
    if (response.ok) entry.resolve(response.value);
    else entry.reject(new Error(response.error));
  });
  worker.addEventListener('error', (event: Event) => {
    event.preventDefault?.();
    const message = `the calculation worker failed: ${(event as ErrorEvent).message || 'unknown error'}`;
    for (const entry of pending.values()) entry.reject(new Error(message));
    pending.clear();
  });
  return {
    call<T>(fn: string, args: unknown[]) {
      return new Promise<T>((resolve, reject) => {
        const id = nextId++;
        pending.set(id, { resolve: resolve as (value: unknown) => void, reject });
        try {
          worker.postMessage({ id, op: 'call', fn, args, result: 'envelope' } satisfies EngineRequest);
        } catch (reason) {
          pending.delete(id);
          reject(new Error(errorText(reason)));
        }
      });
    },
    close: () => worker.terminate(),
  };
}

function parsed<T>(text: unknown, what: string): T {
  if (typeof text !== 'string') throw new Error(`the calculation answered no ${what}`);
  return JSON.parse(text) as T;
}

// The workbook's record text; formulas without a value (and volatile ones) computed at once.
export async function openBook(port: CalcPort, snapshotText: string): Promise<OpenedBook> {
  const opened = await port.call<{ book: number; changed: string }>('calcOpen', [snapshotText]);
  return { book: opened.book, changed: parsed<ChangedCell[]>(opened.changed, 'cells') };
}

export async function applyEdits(port: CalcPort, book: number, edits: unknown[]): Promise<AppliedEdits> {
  return parsed<AppliedEdits>(await port.call<string>('calcApply', [book, JSON.stringify(edits)]), 'answer');
}

// The engine's values of the cells named.
export async function readValues(port: CalcPort, book: number, cells: { sheet: string; row: number; column: number }[]): Promise<ChangedCell[]> {
  if (cells.length === 0) return [];
  const text = await port.call<string>('calcValues', [
    book,
    cells.map((cell) => cell.sheet),
    cells.map((cell) => cell.row),
    cells.map((cell) => cell.column),
  ]);
  return parsed<ChangedCell[]>(text, 'cells');
}

export function closeBook(port: CalcPort, book: number): Promise<boolean> {
  return port.call<boolean>('calcClose', [book]).catch(() => false);
}

// The worker's WebAssembly memory and the part of it in use, in bytes.
export function workerMemory(port: CalcPort): Promise<{ heap: number; used: number }> {
  return port.call<{ heap: number; used: number }>('calcMemory', []);
}
