// Conditional-format rules: the record shapes files carry <-> the component's own form. The
// component stores the file shapes verbatim but draws only its own "highlightCell" family, and only
// with "#rrggbb" colours.
import type { CfHighlightStyle, ConditionalFormatRule } from '../../file/snapshot-types';
import { toArgbColor, toComponentColor } from './colors';

type Json = Record<string, unknown>;

export interface ComponentStyle {
  bg?: { rgb: string };
  cl?: { rgb: string };
  bl?: 0 | 1;
  it?: 0 | 1;
}

// The file's text operators <-> the component's names for them.
const TEXT_OPERATORS: [string, string][] = [
  ['contains', 'containsText'],
  ['notContains', 'notContainsText'],
  ['beginsWith', 'beginsWith'],
  ['endsWith', 'endsWith'],
];

const NUMBER_OPERATORS = new Set([
  'equal',
  'notEqual',
  'greaterThan',
  'greaterThanOrEqual',
  'lessThan',
  'lessThanOrEqual',
  'between',
  'notBetween',
]);

function isObject(value: unknown): value is Json {
  return !!value && typeof value === 'object' && !Array.isArray(value);
}

function isNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

export function styleToComponent(style: CfHighlightStyle | undefined): ComponentStyle {
  const result: ComponentStyle = {};
  if (!isObject(style)) return result;
  if (typeof style.bg === 'string') result.bg = { rgb: toComponentColor(style.bg) };
  if (typeof style.font === 'string') result.cl = { rgb: toComponentColor(style.font) };
  if (typeof style.bold === 'boolean') result.bl = style.bold ? 1 : 0;
  if (typeof style.italic === 'boolean') result.it = style.italic ? 1 : 0;
  return result;
}

export function styleFromComponent(style: unknown): CfHighlightStyle | undefined {
  if (!isObject(style)) return undefined;
  const result: CfHighlightStyle = {};
  const bg = (style.bg as Json | undefined)?.rgb;
  const font = (style.cl as Json | undefined)?.rgb;
  if (typeof bg === 'string') result.bg = toArgbColor(bg);
  if (typeof font === 'string') result.font = toArgbColor(font);
  if (style.bl === 0 || style.bl === 1) result.bold = style.bl === 1;
  if (style.it === 0 || style.it === 1) result.italic = style.it === 1;
  return Object.keys(result).length > 0 ? result : undefined;
}

// A quoted formula string ("abc", inner quotes doubled) -> its text; anything else -> null.
export function unquoteFormulaString(text: string): string | null {
  const match = /^"((?:[^"]|"")*)"$/.exec(text);
  return match ? match[1].replace(/""/g, '"') : null;
}

export function quoteFormulaString(text: string): string {
  return `"${text.replace(/"/g, '""')}"`;
}

function withStyle(body: Json, style: CfHighlightStyle | undefined): Json {
  if (style) body.style = style;
  return body;
}

// One rule body of a file -> the component's form, or null when the component cannot draw it.
function bodyToComponent(rule: Json): Json | null {
  const style = styleToComponent(rule.style as CfHighlightStyle | undefined);
  switch (rule.type) {
    case 'cellIs': {
      const operator = typeof rule.operator === 'string' ? rule.operator : 'equal';
      if (!NUMBER_OPERATORS.has(operator)) return null;
      const value = rule.value;
      const pair = Array.isArray(value) && value.length === 2 && value.every(isNumber);
      if (operator === 'between' || operator === 'notBetween') {
        return pair ? { type: 'highlightCell', subType: 'number', operator, value: [...(value as number[])], style } : null;
      }
      if (isNumber(value)) return { type: 'highlightCell', subType: 'number', operator, value, style };
      const text = typeof value === 'string' ? unquoteFormulaString(value) : null;
      if (text !== null && (operator === 'equal' || operator === 'notEqual')) {
        return { type: 'highlightCell', subType: 'text', operator, value: text, style };
      }
      return null;
    }
    case 'top10':
      if (!isNumber(rule.rank)) return null;
      return {
        type: 'highlightCell',
        subType: 'rank',
        isBottom: rule.bottom === true,
        isPercent: rule.percent === true,
        value: rule.rank,
        style,
      };
    case 'uniqueValues':
      // The program's "Duplicate Values..." rule: it highlights the values that occur more than once.
      return { type: 'highlightCell', subType: 'duplicateValues', style };
    case 'text': {
      const pair = TEXT_OPERATORS.find(([file]) => file === rule.operator);
      if (!pair || typeof rule.text !== 'string') return null;
      return { type: 'highlightCell', subType: 'text', operator: pair[1], value: rule.text, style };
    }
    case 'colorScale':
      if (!Array.isArray(rule.config)) return null;
      return {
        ...rule,
        config: rule.config.map((stop: Json) =>
          isObject(stop) && typeof stop.color === 'string' ? { ...stop, color: toComponentColor(stop.color) } : stop,
        ),
      };
    case 'dataBar': {
      if (!isObject(rule.config)) return null;
      const config = { ...rule.config };
      if (typeof config.positiveColor === 'string') config.positiveColor = toComponentColor(config.positiveColor);
      if (typeof config.nativeColor === 'string') config.nativeColor = toComponentColor(config.nativeColor);
      return { ...rule, config };
    }
    default:
      return null;
  }
}

// The component's rule body -> the file's shape, or null for the component's own kinds.
function bodyFromComponent(rule: Json): Json | null {
  const style = styleFromComponent(rule.style);
  if (rule.type === 'highlightCell') {
    switch (rule.subType) {
      case 'number':
        return withStyle({ type: 'cellIs', operator: rule.operator, value: rule.value }, style);
      case 'rank':
        return withStyle(
          { type: 'top10', rank: rule.value, percent: rule.isPercent === true, bottom: rule.isBottom === true },
          style,
        );
      case 'duplicateValues':
        return withStyle({ type: 'uniqueValues' }, style);
      case 'text': {
        if (typeof rule.value !== 'string') return null;
        if (rule.operator === 'equal' || rule.operator === 'notEqual') {
          return withStyle({ type: 'cellIs', operator: rule.operator, value: quoteFormulaString(rule.value) }, style);
        }
        const pair = TEXT_OPERATORS.find(([, component]) => component === rule.operator);
        return pair ? withStyle({ type: 'text', operator: pair[0], text: rule.value }, style) : null;
      }
      default:
        return null;
    }
  }
  if (rule.type === 'colorScale' && Array.isArray(rule.config)) {
    return {
      ...rule,
      config: rule.config.map((stop: Json) =>
        isObject(stop) && typeof stop.color === 'string' ? { ...stop, color: toArgbColor(stop.color) } : stop,
      ),
    };
  }
  if (rule.type === 'dataBar' && isObject(rule.config)) {
    const config = { ...rule.config };
    if (typeof config.positiveColor === 'string') config.positiveColor = toArgbColor(config.positiveColor);
    if (typeof config.nativeColor === 'string') config.nativeColor = toArgbColor(config.nativeColor);
    return { ...rule, config };
  }
  return null;
}

// Rules the component cannot draw go in unchanged, so they still come back out.
export function cfRuleToComponent(rule: ConditionalFormatRule): Json {
  if (!isObject(rule) || !isObject(rule.rule)) return rule;
  const body = bodyToComponent(rule.rule);
  return body ? { ...rule, rule: body } : rule;
}

// `position` is the rule's 0-based place in its sheet's list: the priority of a rule made in the app.
export function cfRuleFromComponent(rule: Json, position: number): ConditionalFormatRule {
  if (!isObject(rule) || !isObject(rule.rule)) return rule as ConditionalFormatRule;
  const body = bodyFromComponent(rule.rule) ?? rule.rule;
  const { ranges, cfId, stopIfTrue, priority, rule: _body, ...rest } = rule;
  return {
    ranges: ranges as ConditionalFormatRule['ranges'],
    cfId: cfId as string,
    stopIfTrue: stopIfTrue === true,
    priority: isNumber(priority) ? priority : position + 1,
    rule: body as ConditionalFormatRule['rule'],
    ...rest,
  };
}

type RulesBySheet = Record<string, unknown>;

function mapRulesBySheet(data: RulesBySheet, convert: (rule: Json, position: number) => unknown): RulesBySheet {
  const result: RulesBySheet = {};
  for (const [sheetId, rules] of Object.entries(data)) {
    result[sheetId] = Array.isArray(rules) ? rules.map((rule, position) => convert(rule as Json, position)) : rules;
  }
  return result;
}

export function cfDataToComponent(data: RulesBySheet): RulesBySheet {
  return mapRulesBySheet(data, (rule) => cfRuleToComponent(rule as ConditionalFormatRule));
}

export function cfDataFromComponent(data: RulesBySheet): RulesBySheet {
  return mapRulesBySheet(data, cfRuleFromComponent);
}
