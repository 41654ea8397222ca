// The quick conditional-format rules, built in the record shape files carry (the adapter turns them
// into the component's drawable form), and the choice of rules that Clear Rules removes.
import type { CellRange, CfHighlightStyle, ConditionalFormatRule, ConditionalFormatRuleBody } from '../../file/snapshot-types';

export type QuickRuleKind =
  | 'colorScale'
  | 'dataBar'
  | 'greaterThan'
  | 'lessThan'
  | 'top10'
  | 'duplicateValues'
  | 'textContains';

export interface CellSpan {
  startRow: number;
  endRow: number;
  startColumn: number;
  endColumn: number;
}

export const HIGHLIGHT_STYLE: Readonly<CfHighlightStyle> = { bg: 'FFFFEB9C', font: 'FF9C5700', bold: true };
export const GREATER_THAN_VALUE = 100;
export const LESS_THAN_VALUE = 50;
export const TOP_RANK = 10;
export const TEXT_CONTAINS_MESSAGE = 'Enter the substring to highlight cells whose text contains it.';

const ID_PREFIX: Record<QuickRuleKind, string> = {
  colorScale: 'cf-ui-',
  dataBar: 'cf-ui-',
  greaterThan: 'cf-ui-',
  lessThan: 'cf-ui-',
  top10: 'cf-top10-',
  duplicateValues: 'cf-dup-',
  textContains: 'cf-text-',
};

export interface RuleClock {
  now(): number;
  /** In [0, 1). */
  random(): number;
}

export const SYSTEM_CLOCK: RuleClock = { now: () => Date.now(), random: () => Math.random() };

export function quickRuleId(kind: QuickRuleKind, clock: RuleClock): string {
  return `${ID_PREFIX[kind]}${clock.now()}-${Math.floor(clock.random() * 1000)}`;
}

function highlight(): CfHighlightStyle {
  return { ...HIGHLIGHT_STYLE };
}

function ruleBody(kind: QuickRuleKind, text: string): ConditionalFormatRuleBody {
  switch (kind) {
    case 'colorScale':
      return {
        type: 'colorScale',
        config: [
          { index: 0, color: 'FF638EC6', value: { type: 'min' } },
          { index: 1, color: 'FFFF0000', value: { type: 'max' } },
        ],
      };
    case 'dataBar':
      return {
        type: 'dataBar',
        isShowValue: true,
        config: {
          min: { type: 'min' },
          max: { type: 'max' },
          isGradient: false,
          positiveColor: 'FF638EC6',
          nativeColor: 'FFFF7575',
        },
      };
    case 'greaterThan':
      return { type: 'cellIs', operator: 'greaterThan', value: GREATER_THAN_VALUE, style: highlight() };
    case 'lessThan':
      return { type: 'cellIs', operator: 'lessThan', value: LESS_THAN_VALUE, style: highlight() };
    case 'top10':
      return { type: 'top10', rank: TOP_RANK, percent: false, bottom: false, style: highlight() };
    case 'duplicateValues':
      return { type: 'uniqueValues', style: highlight() };
    case 'textContains':
      return { type: 'text', operator: 'contains', text, style: highlight() };
  }
}

/** `text` is the substring of Text Contains and is ignored by the other kinds. */
export function buildQuickRule(kind: QuickRuleKind, span: CellSpan, clock: RuleClock = SYSTEM_CLOCK, text = ''): ConditionalFormatRule {
  const range: CellRange = {
    startRow: span.startRow,
    endRow: span.endRow,
    startColumn: span.startColumn,
    endColumn: span.endColumn,
  };
  return { ranges: [range], cfId: quickRuleId(kind, clock), stopIfTrue: false, priority: 1, rule: ruleBody(kind, text) };
}

/** The typed substring, or null when nothing should be added (cancelled or only blanks). */
export function textContainsAnswer(answer: string | null): string | null {
  if (answer === null || answer.trim() === '') return null;
  return answer;
}

interface RuleWithRanges {
  cfId: string;
  ranges?: Partial<CellSpan>[] | unknown;
}

// A rule goes when any of its ranges shares a row with the selection; columns are not compared, as
// the command is about whole rows of rules.
export function ruleIdsToClear(rules: readonly RuleWithRanges[], selection: CellSpan): string[] {
  return rules
    .filter((rule) =>
      Array.isArray(rule.ranges) &&
      rule.ranges.some(
        (range: Partial<CellSpan> | null) =>
          !!range &&
          typeof range.startRow === 'number' &&
          typeof range.endRow === 'number' &&
          range.startRow <= selection.endRow &&
          range.endRow >= selection.startRow,
      ),
    )
    .map((rule) => rule.cfId);
}
