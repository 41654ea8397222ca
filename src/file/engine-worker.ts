// Classic web worker hosting the WebAssembly format engine, so that long imports and builds never
// block the page. The engine script defines a global factory; it is fetched on the first request.
import {
  errorText,
  transferablesOf,
  unwrapResult,
  type EngineRequest,
  type EngineResponse,
} from './engine-protocol';

type EngineModule = Record<string, unknown>;

interface WorkerScope {
  importScripts(...urls: string[]): void;
  postMessage(message: EngineResponse, transfer: Transferable[]): void;
  addEventListener(type: 'message', listener: (event: MessageEvent<EngineRequest>) => void): void;
  TovalsEngine?: (options: { locateFile: (file: string) => string }) => Promise<EngineModule>;
}

const scope = self as unknown as WorkerScope;
const ENGINE_DIR = '/engine/';

let engine: Promise<EngineModule> | null = null;

function loadModule(): Promise<EngineModule> {
  if (!engine) {
    engine = (async () => {
      scope.importScripts(`${ENGINE_DIR}tovals-engine.js`);
      if (typeof scope.TovalsEngine !== 'function') throw new Error('engine script defines no TovalsEngine factory');
      return scope.TovalsEngine({ locateFile: (file) => ENGINE_DIR + file });
    })();
    // A failed load may be retried by the next request.
    engine.catch(() => {
      engine = null;
    });
  }
  return engine;
}

async function handle(request: EngineRequest): Promise<EngineResponse> {
  try {
    const module = await loadModule();
    if (request.op === 'load') return { id: request.id, ok: true, value: null };
    const fn = module[request.fn];
    if (typeof fn !== 'function') return { id: request.id, ok: false, error: `engine has no function ${request.fn}` };
    const outcome = unwrapResult(fn(...request.args), request.result);
    return outcome.ok ? { id: request.id, ok: true, value: outcome.value } : { id: request.id, ok: false, error: outcome.error };
  } catch (reason) {
    return { id: request.id, ok: false, error: errorText(reason) };
  }
}

scope.addEventListener('message', (event) => {
  void handle(event.data).then((response) => {
    const transfer = response.ok ? transferablesOf([response.value]) : [];
    scope.postMessage(response, transfer);
  });
});
