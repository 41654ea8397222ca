// When the splash fades and goes: it stays at least SPLASH_MIN_MS from the moment it last became
// visible, then fades, and is removed SPLASH_REMOVE_MS after the fade starts.
export type SplashPhase = 'shown' | 'fading' | 'gone';

export const SPLASH_MIN_MS = 1500;
export const SPLASH_REMOVE_MS = 220;

export interface SplashClock {
  now(): number;
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(id: unknown): void;
}

export interface SplashTimer {
  /** Visible again: a pending fade or removal is cancelled and the clock restarts. */
  show(): void;
  hide(): void;
  dispose(): void;
}

const pageClock: SplashClock = {
  now: () => performance.now(),
  setTimeout: (run, ms) => globalThis.setTimeout(run, ms),
  clearTimeout: (id) => globalThis.clearTimeout(id as ReturnType<typeof setTimeout>),
};

/** The clock starts when the timer is created (or at `shownSince`, when the splash was on screen
 * before this timer took it over) and again at every show(). */
export function createSplashTimer(
  onPhase: (phase: SplashPhase) => void,
  clock: SplashClock = pageClock,
  shownSince: number = clock.now(),
): SplashTimer {
  let shownAt = shownSince;
  let pending: unknown = null;
  let hiding = false;

  const cancel = () => {
    if (pending !== null) clock.clearTimeout(pending);
    pending = null;
    hiding = false;
  };

  return {
    show() {
      cancel();
      shownAt = clock.now();
      onPhase('shown');
    },
    hide() {
      if (hiding) return;
      cancel();
      hiding = true;
      const wait = Math.max(0, shownAt + SPLASH_MIN_MS - clock.now());
      pending = clock.setTimeout(() => {
        onPhase('fading');
        pending = clock.setTimeout(() => {
          pending = null;
          onPhase('gone');
        }, SPLASH_REMOVE_MS);
      }, wait);
    },
    dispose: cancel,
  };
}
