import { describe, expect, it } from 'vitest';
import { cfRuleFromComponent, cfRuleToComponent } from '../../sheet-host/adapter';
import { HIGHLIGHT_STYLE, buildQuickRule, ruleIdsToClear, textContainsAnswer, type QuickRuleKind } from './quick-rules';

const CLOCK = { now: () => 1_700_000_000_123, random: () => 0.4567 };
const CELL = { startRow: 2, endRow: 2, startColumn: 1, endColumn: 1 };
const HIGHLIGHT = { bg: 'FFFFEB9C', font: 'FF9C5700', bold: true };

describe('quick conditional-format rules', () => {
  const cases: [QuickRuleKind, string, unknown][] = [
    [
      'colorScale',
      'cf-ui-',
      {
        type: 'colorScale',
        config: [
          { index: 0, color: 'FF638EC6', value: { type: 'min' } },
          { index: 1, color: 'FFFF0000', value: { type: 'max' } },
        ],
      },
    ],
    [
      'dataBar',
      'cf-ui-',
      {
        type: 'dataBar',
        isShowValue: true,
        config: { min: { type: 'min' }, max: { type: 'max' }, isGradient: false, positiveColor: 'FF638EC6', nativeColor: 'FFFF7575' },
      },
    ],
    ['greaterThan', 'cf-ui-', { type: 'cellIs', operator: 'greaterThan', value: 100, style: HIGHLIGHT }],
    ['lessThan', 'cf-ui-', { type: 'cellIs', operator: 'lessThan', value: 50, style: HIGHLIGHT }],
    ['top10', 'cf-top10-', { type: 'top10', rank: 10, percent: false, bottom: false, style: HIGHLIGHT }],
    ['duplicateValues', 'cf-dup-', { type: 'uniqueValues', style: HIGHLIGHT }],
    ['textContains', 'cf-text-', { type: 'text', operator: 'contains', text: 'ab"c', style: HIGHLIGHT }],
  ];

  it.each(cases)('%s over a single cell gives the file record', (kind, prefix, body) => {
    const rule = buildQuickRule(kind, CELL, CLOCK, 'ab"c');
    expect(rule).toEqual({ ranges: [CELL], cfId: `${prefix}1700000000123-456`, stopIfTrue: false, priority: 1, rule: body });
  });

  // The component draws only its own form; the record must survive the trip there and back, or a
  // saved file would lose the rule or change its shape.
  it.each(cases)('%s goes to the component in a drawable form and comes back unchanged', (kind) => {
    const rule = buildQuickRule(kind, { startRow: 0, endRow: 9, startColumn: 0, endColumn: 2 }, CLOCK, 'x');
    const inComponent = cfRuleToComponent(structuredClone(rule)) as { rule: { type: string; config?: unknown } };
    if (kind !== 'colorScale' && kind !== 'dataBar') expect(inComponent.rule.type).toBe('highlightCell');
    expect(JSON.stringify(inComponent)).not.toMatch(/"FF[0-9A-F]{6}"/);
    expect(cfRuleFromComponent(inComponent as Record<string, unknown>, 0)).toEqual(rule);
  });

  it('gives each rule its own style object', () => {
    const first = buildQuickRule('top10', CELL, CLOCK);
    (first.rule as { style: { bold: boolean } }).style.bold = false;
    expect(HIGHLIGHT_STYLE.bold).toBe(true);
  });

  it.each([
    [null, null],
    ['', null],
    ['   ', null],
    [' ab ', ' ab '],
  ])('Text Contains answer %j adds %j', (answer, expected) => {
    expect(textContainsAnswer(answer)).toBe(expected);
  });
});

describe('Clear Rules from Selection', () => {
  const rule = (cfId: string, ...rows: [number, number][]) => ({
    cfId,
    ranges: rows.map(([startRow, endRow]) => ({ startRow, endRow, startColumn: 7, endColumn: 9 })),
  });
  const rules = [
    rule('ends-inside', [8, 11]),
    rule('after', [9, 11]),
    rule('before', [0, 3]),
    rule('starts-on-last', [4, 4]),
    rule('second-range-hits', [20, 30], [0, 4]),
    rule('covers', [0, 100]),
    { cfId: 'no-ranges' },
  ];

  it('deletes the rules sharing a row with rows 5 to 9, whatever their columns', () => {
    // Rows 5 to 9 are 4..8 counted from 0.
    const selection = { startRow: 4, endRow: 8, startColumn: 0, endColumn: 0 };
    expect(ruleIdsToClear(rules, selection)).toEqual(['ends-inside', 'starts-on-last', 'second-range-hits', 'covers']);
  });
});
