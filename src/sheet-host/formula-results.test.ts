import { describe, expect, test } from 'vitest';
import { emptyCalculationLog, RESTART_GRACE_MS, resultsSettled, START_GRACE_MS, type CalculationLog } from './formula-results';

const at = (entries: Partial<CalculationLog>): CalculationLog => ({ ...emptyCalculationLog(), ...entries });

describe('whether the formula results of the edits so far are in', () => {
  test.each([
    ['nothing edited, nothing calculated', at({}), 0, true],
    ['an edit not yet answered by the worker', at({ pendingEdits: 1, lastEditTakenAt: 100 }), 10_000, false],
    ['a calculation running', at({ lastEditTakenAt: 100, lastEditAckAt: 120, lastStartAt: 110 }), 10_000, false],
    // The worker's answer may come after its report of the calculation's start.
    ['the edit was part of a calculation that ended', at({ lastEditTakenAt: 100, lastStartAt: 110, lastEditAckAt: 115, lastEndAt: 500 }), 501, true],
    ['the worker took the edit, its calculation not started yet', at({ lastEditTakenAt: 100, lastEditAckAt: 105 }), 150, false],
    ['an edit made during a calculation waits for the next one', at({ lastStartAt: 100, lastEditTakenAt: 200, lastEditAckAt: 210, lastEndAt: 5000 }), 5000 + START_GRACE_MS, false],
    ['... which starts later', at({ lastStartAt: 6000, lastEditTakenAt: 200, lastEditAckAt: 210, lastEndAt: 5000 }), 6100, false],
    ['... and ends', at({ lastStartAt: 6000, lastEditTakenAt: 200, lastEditAckAt: 210, lastEndAt: 7000 }), 7001, true],
    ['an edit that touched no formula: no calculation within the grace', at({ lastEditTakenAt: 100, lastEditAckAt: 110 }), 110 + START_GRACE_MS, true],
    ['... or none after the calculation it came during', at({ lastStartAt: 100, lastEditTakenAt: 200, lastEditAckAt: 210, lastEndAt: 5000 }), 5000 + RESTART_GRACE_MS, true],
    ['an older calculation ended, the edit came after it', at({ lastStartAt: 10, lastEndAt: 20, lastEditTakenAt: 100, lastEditAckAt: 110 }), 200, false],
  ])('%s', (_what, log, now, settled) => {
    expect(resultsSettled(log, now)).toBe(settled);
  });
});
