import { describe, expect, it } from 'vitest';
import { createSplashTimer, type SplashClock, type SplashPhase } from './splash-timer';

// A clock whose time moves only when the test says so.
function manualClock() {
  let time = 0;
  let nextId = 1;
  const timers = new Map<number, { at: number; run: () => void }>();
  const clock: SplashClock = {
    now: () => time,
    setTimeout: (run, ms) => {
      const id = nextId++;
      timers.set(id, { at: time + ms, run });
      return id;
    },
    clearTimeout: (id) => void timers.delete(id as number),
  };
  const advanceTo = (until: number) => {
    for (;;) {
      const due = [...timers.entries()].filter(([, t]) => t.at <= until).sort((a, b) => a[1].at - b[1].at)[0];
      if (!due) break;
      timers.delete(due[0]);
      time = due[1].at;
      due[1].run();
    }
    time = until;
  };
  return { clock, advanceTo };
}

function splashAt(start = 0) {
  const { clock, advanceTo } = manualClock();
  advanceTo(start);
  const phases: [number, SplashPhase][] = [];
  const timer = createSplashTimer((phase) => phases.push([clock.now(), phase]), clock);
  return { timer, phases, advanceTo };
}

describe('splash timing', () => {
  it('a component ready after 100 ms: shown 1500 ms in all, then fades and goes 220 ms later', () => {
    const { timer, phases, advanceTo } = splashAt();
    timer.show();
    advanceTo(100);
    timer.hide();
    advanceTo(5000);
    expect(phases).toEqual([
      [0, 'shown'],
      [1500, 'fading'],
      [1720, 'gone'],
    ]);
  });

  it('fades at once when hidden after the 1500 ms have passed', () => {
    const { timer, phases, advanceTo } = splashAt();
    timer.show();
    advanceTo(3100);
    timer.hide();
    advanceTo(5000);
    expect(phases.slice(1)).toEqual([
      [3100, 'fading'],
      [3320, 'gone'],
    ]);
  });

  it('visible again during the fade cancels the removal and restarts the clock', () => {
    const { timer, phases, advanceTo } = splashAt();
    timer.show();
    timer.hide();
    advanceTo(1600);
    timer.show();
    advanceTo(1800);
    expect(phases.map(([, phase]) => phase)).toEqual(['shown', 'fading', 'shown']);
    timer.hide();
    advanceTo(9000);
    expect(phases.slice(3)).toEqual([
      [3100, 'fading'],
      [3320, 'gone'],
    ]);
  });

  it('a second hide report does not postpone the fade', () => {
    const { timer, phases, advanceTo } = splashAt();
    timer.hide();
    advanceTo(1000);
    timer.hide();
    advanceTo(5000);
    expect(phases).toEqual([
      [1500, 'fading'],
      [1720, 'gone'],
    ]);
  });

  it('a timer taking over a splash already on screen counts that time', () => {
    const { clock, advanceTo } = manualClock();
    advanceTo(900);
    const phases: [number, SplashPhase][] = [];
    const timer = createSplashTimer((phase) => phases.push([clock.now(), phase]), clock, 100);
    advanceTo(1200);
    timer.hide();
    advanceTo(5000);
    expect(phases).toEqual([
      [1600, 'fading'],
      [1820, 'gone'],
    ]);
  });

  it('stops everything when disposed', () => {
    const { timer, phases, advanceTo } = splashAt();
    timer.hide();
    timer.dispose();
    advanceTo(5000);
    expect(phases).toEqual([]);
  });
});
