// Messages between the page and the engine worker, and the unwrapping of the engine's answers.

// `raw`: the function's own return value. `envelope`: the engine's {ok, value | error} result,
// either as JSON text or as an object.
export type ResultShape = 'raw' | 'envelope';

export type EngineRequest =
  | { id: number; op: 'load' }
  | { id: number; op: 'call'; fn: string; args: unknown[]; result: ResultShape };

export type EngineResponse = { id: number; ok: true; value: unknown } | { id: number; ok: false; error: string };

export type Outcome = { ok: true; value: unknown } | { ok: false; error: string };

export function errorText(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message;
  if (reason && typeof reason === 'object' && 'message' in reason) return String(reason.message);
  return String(reason);
}

// Byte results may be views into the wasm heap, which go stale on the next allocation:
// hand back an own copy.
function detached(value: unknown): unknown {
  if (value instanceof Uint8Array) return value.slice();
  return value;
}

export function unwrapResult(raw: unknown, shape: ResultShape): Outcome {
  if (shape === 'raw') return { ok: true, value: detached(raw) };
  let envelope: unknown = raw;
  if (typeof raw === 'string') {
    try {
      envelope = JSON.parse(raw);
    } catch {
      return { ok: false, error: `engine answered invalid JSON: ${raw.slice(0, 200)}` };
    }
  }
  if (!envelope || typeof envelope !== 'object' || !('ok' in envelope)) {
    return { ok: false, error: 'engine answered without a result envelope' };
  }
  const result = envelope as { ok: unknown; value?: unknown; error?: unknown };
  if (result.ok === true) return { ok: true, value: detached(result.value) };
  return { ok: false, error: typeof result.error === 'string' ? result.error : 'engine call failed' };
}

// Buffers to move rather than copy across the worker boundary.
export function transferablesOf(values: unknown[]): ArrayBuffer[] {
  const buffers = new Set<ArrayBuffer>();
  for (const value of values) {
    if (value instanceof ArrayBuffer) buffers.add(value);
    else if (ArrayBuffer.isView(value) && value.buffer instanceof ArrayBuffer) buffers.add(value.buffer);
  }
  return [...buffers];
}
