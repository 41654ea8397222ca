// Application shell for now: the grid host, the component started on the first idle moment, the
// host's state fetched once, and the format engine warmed up after the grid is on screen.
import { useEffect } from 'react';
import * as engine from './file/engine';
import * as ops from './file/operations';
import { hasBridge, invoke } from './host/bridge';
import { serializeTovals } from './file/tovals';
import { buildXlsx } from './file/xlsx';
import { importXlsx } from './file/xlsx-import';
import { PRESET_CONTAINER_ID, setupSpreadsheet, type SpreadsheetHandle } from './sheet-host/setup';

declare global {
  interface Window {
    // Reached by the end-to-end tests and by a developer's console.
    __tovals?: {
      handle: SpreadsheetHandle;
      invoke: typeof invoke;
      engine: typeof engine;
      serializeTovals: typeof serializeTovals;
      xlsx: { importXlsx: typeof importXlsx; buildXlsx: typeof buildXlsx };
      operations: typeof ops;
    };
  }
}

const IDLE_TIMEOUT_MS = 250;

function whenIdle(run: () => void): () => void {
  if (typeof window.requestIdleCallback === 'function') {
    const id = window.requestIdleCallback(run, { timeout: IDLE_TIMEOUT_MS });
    return () => window.cancelIdleCallback(id);
  }
  const id = window.setTimeout(run, 0);
  return () => window.clearTimeout(id);
}

function afterTwoFrames(run: () => void): () => void {
  let id = requestAnimationFrame(() => {
    id = requestAnimationFrame(run);
  });
  return () => cancelAnimationFrame(id);
}

function warnHost(what: string, reason: unknown): void {
  console.warn(`Tovals: ${what}: ${String(reason)}`);
}

// The later controller keeps these; for now asking once at start is what matters.
function fetchHostState(): void {
  invoke<string | null>('get_current_path').catch((reason) => warnHost('could not get the current path', reason));
  invoke<unknown[]>('recent_files_get').catch((reason) => warnHost('could not load the recent files', reason));
}

function startEngine(): void {
  const marks = document.documentElement.dataset;
  engine
    .loadEngine()
    .then(() => engine.engineVersion())
    .then(() => {
      marks.tovalsEngine = 'ready';
    })
    .catch((reason) => {
      marks.tovalsEngine = 'failed';
      warnHost('the format engine did not start', reason);
    });
}

export default function App() {
  useEffect(() => {
    let handle: SpreadsheetHandle | null = null;
    let cancelFrames = () => {};
    const cancelIdle = whenIdle(() => {
      try {
        handle = setupSpreadsheet();
      } catch (error) {
        console.error('Tovals: the spreadsheet could not start:', error);
        return;
      }
      const ready = handle;
      let cancelled = false;
      cancelFrames = () => {
        cancelled = true;
      };
      void ready.rendered.then(() => {
        if (cancelled) return;
        cancelFrames = afterTwoFrames(() => {
          window.__tovals = { handle: ready, invoke, engine, serializeTovals, xlsx: { importXlsx, buildXlsx }, operations: ops };
          document.documentElement.dataset.tovalsGrid = 'ready';
          console.info(`Tovals: grid ready ${Math.round(performance.now())} ms after navigation`);
          startEngine();
        });
      });
    });
    if (hasBridge()) fetchHostState();
    return () => {
      cancelIdle();
      cancelFrames();
      handle?.dispose();
      delete document.documentElement.dataset.tovalsGrid;
    };
  }, []);

  return (
    <div className="tovals-app">
      <div id={PRESET_CONTAINER_ID} className="tovals-app__grid" />
    </div>
  );
}
