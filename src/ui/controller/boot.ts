// Starting the spreadsheet behind the splash: the heavy setup waits for an idle moment so that the
// splash is painted first; a developer flag keeps the splash up to look at it.

export const IDLE_TIMEOUT_MS = 250;
export const SPLASH_HOLD_KEY = '__orva_toval_hold';
export const SPLASH_HOLD_DELAY_MS = 8000;

export function readSplashHold(storage: Pick<Storage, 'getItem'> | null, search: string): boolean {
  if (new URLSearchParams(search).get('hold') === '1') return true;
  try {
    return storage?.getItem(SPLASH_HOLD_KEY) === '1';
  } catch {
    return false;
  }
}

export function whenIdle(run: () => void): () => void {
  if (typeof window.requestIdleCallback === 'function') {
    const id = window.requestIdleCallback(run, { timeout: IDLE_TIMEOUT_MS });
    return () => window.cancelIdleCallback(id);
  }
  const id = window.setTimeout(run, 0);
  return () => window.clearTimeout(id);
}

export function scheduleStart(hold: boolean, run: () => void): () => void {
  if (!hold) return whenIdle(run);
  let cancelIdle = () => {};
  const timer = window.setTimeout(() => {
    cancelIdle = whenIdle(run);
  }, SPLASH_HOLD_DELAY_MS);
  return () => {
    window.clearTimeout(timer);
    cancelIdle();
  };
}

export function afterTwoFrames(run: () => void): () => void {
  let id = requestAnimationFrame(() => {
    id = requestAnimationFrame(run);
  });
  return () => cancelAnimationFrame(id);
}

// Lets the browser paint (a progress indicator, say) before synchronous work blocks the thread. A
// hidden window gets no frames, so a timer stands in.
export function nextPaint(): Promise<void> {
  return new Promise((resolve) => {
    const fallback = window.setTimeout(resolve, 100);
    requestAnimationFrame(() => {
      window.setTimeout(() => {
        window.clearTimeout(fallback);
        resolve();
      }, 0);
    });
  });
}
