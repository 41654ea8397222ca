import { describe, expect, test } from 'vitest';
import { emptyCalculationLog, resultsSettled, START_GRACE_MS, type CalculationLog } from './formula-results';

const at = (entries: Partial<CalculationLog>): CalculationLog => ({ ...emptyCalculationLog(), ...entries });

describe('whether the formula results of the edits so far are in', () => {
  test.each([
    ['nothing edited, nothing calculated', at({}), 0, true],
    ['an edit on its way to the worker', at({ pendingEdits: 1 }), 10_000, false],
    ['a calculation running', at({ lastEditAckAt: 100, lastStartAt: 110 }), 10_000, false],
    ['the edit was part of a calculation that ended', at({ lastEditAckAt: 100, lastStartAt: 110, lastEndAt: 500 }), 600, true],
    ['the worker took the edit, its calculation not started yet', at({ lastEditAckAt: 100 }), 150, false],
    ['an edit taken during a calculation waits for the next one', at({ lastStartAt: 100, lastEditAckAt: 200, lastEndAt: 5000 }), 5500, false],
    ['... which starts later', at({ lastStartAt: 6000, lastEditAckAt: 200, lastEndAt: 5000 }), 6100, false],
    ['... and ends', at({ lastStartAt: 6000, lastEditAckAt: 200, lastEndAt: 7000 }), 7001, true],
    ['an edit that touched no formula: no calculation within the grace', at({ lastEditAckAt: 100 }), 100 + START_GRACE_MS, true],
    ['an older calculation ended, the edit came after it', at({ lastStartAt: 10, lastEndAt: 20, lastEditAckAt: 100 }), 200, false],
  ])('%s', (_what, log, now, settled) => {
    expect(resultsSettled(log, now)).toBe(settled);
  });
});
