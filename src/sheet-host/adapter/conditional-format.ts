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

const BLANK_AND_ERROR_KINDS = new Set(['containsBlanks', 'notContainsBlanks', 'containsErrors', 'notContainsErrors']);

// The rule body as it came from the file or the record, kept on the component's rule so that a rule
// the user did not change is saved exactly as it came (its own formulas, the file's whole format, its
// 2009 extension); a rule changed in the app is saved from the component's shape.
const FILE_BODY = '_tovalsFileRule';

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

// Formula thresholds: the file's formula text <-> the component's "=" form.
function valueToComponent(value: unknown): unknown {
  if (isObject(value) && value.type === 'formula' && typeof value.value === 'string' && !value.value.startsWith('=')) {
    return { ...value, value: `=${value.value}` };
  }
  return value;
}

function valueFromComponent(value: unknown): unknown {
  if (isObject(value) && value.type === 'formula' && typeof value.value === 'string' && value.value.startsWith('=')) {
    return { ...value, value: value.value.slice(1) };
  }
  return value;
}

// The file lists thresholds from the lowest icon up and numbers icons worst first; the component tests
// its thresholds from the top down and numbers the icons of a set best first.
function iconSetToComponent(rule: Json): Json | null {
  if (!Array.isArray(rule.config) || rule.config.length < 2 || typeof rule.iconSet !== 'string') return null;
  const thresholds = rule.config as Json[];
  const count = thresholds.length;
  const config = [];
  for (let k = 0; k < count; k++) {
    const threshold = thresholds[count - 1 - k];
    if (!isObject(threshold) || !isObject(threshold.value)) return null;
    config.push({
      operator: threshold.gte === false ? 'greaterThan' : 'greaterThanOrEqual',
      value: valueToComponent(threshold.value),
      iconType: rule.iconSet,
      iconId: String(rule.reverse === true ? count - 1 - k : k),
    });
  }
  return { type: 'iconSet', isShowValue: rule.isShowValue !== false, config };
}

function iconSetFromComponent(rule: Json): Json | null {
  if (!Array.isArray(rule.config) || rule.config.length < 2) return null;
  const items = rule.config as Json[];
  const count = items.length;
  const iconType = items[0]?.iconType;
  if (typeof iconType !== 'string') return null;
  // Reversed when the top threshold shows the set's last icon.
  const reverse = count > 1 && items[0]?.iconId === String(count - 1);
  const config = [];
  for (let j = 0; j < count; j++) {
    const item = items[count - 1 - j];
    if (!isObject(item)) return null;
    config.push({ value: valueFromComponent(item.value), gte: item.operator !== 'greaterThan' });
  }
  return { type: 'iconSet', iconSet: iconType, isShowValue: rule.isShowValue !== false, reverse, percent: true, config };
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
      return { type: 'highlightCell', subType: 'uniqueValues', style };
    case 'duplicateValues':
      return { type: 'highlightCell', subType: 'duplicateValues', style };
    case 'containsBlanks':
    case 'notContainsBlanks':
    case 'containsErrors':
    case 'notContainsErrors':
      return { type: 'highlightCell', subType: 'text', operator: rule.type, value: '', style };
    case 'timePeriod':
      if (typeof rule.timePeriod !== 'string') return null;
      return { type: 'highlightCell', subType: 'timePeriod', operator: rule.timePeriod, style };
    case 'expression':
      if (typeof rule.formula !== 'string' || rule.formula === '') return null;
      return { type: 'highlightCell', subType: 'formula', value: `=${rule.formula}`, style };
    case 'aboveAverage': {
      // The component has no standard-deviation form.
      if (rule.stdDev !== undefined) return null;
      const above = rule.aboveAverage !== false;
      const operator = above
        ? rule.equalAverage === true ? 'greaterThanOrEqual' : 'greaterThan'
        : rule.equalAverage === true ? 'lessThanOrEqual' : 'lessThan';
      return { type: 'highlightCell', subType: 'average', operator, style };
    }
    case 'iconSet':
      return iconSetToComponent(rule);
    case 'text': {
      const pair = TEXT_OPERATORS.find(([file]) => file === rule.operator);
      if (!pair || typeof rule.text !== 'string') return null;
      return { type: 'highlightCell', subType: 'text', operator: pair[1], value: rule.text, style };
    }
    case 'colorScale':
      if (!Array.isArray(rule.config)) return null;
      return {
        type: 'colorScale',
        config: rule.config.map((stop: Json) =>
          isObject(stop) && typeof stop.color === 'string'
            ? { ...stop, color: toComponentColor(stop.color), value: valueToComponent(stop.value) }
            : stop,
        ),
      };
    case 'dataBar': {
      if (!isObject(rule.config)) return null;
      const config: Json = { ...rule.config, min: valueToComponent(rule.config.min), max: valueToComponent(rule.config.max) };
      if (typeof config.positiveColor === 'string') config.positiveColor = toComponentColor(config.positiveColor);
      if (typeof config.nativeColor === 'string') config.nativeColor = toComponentColor(config.nativeColor);
      return { type: 'dataBar', isShowValue: rule.isShowValue !== false, config };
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
        return withStyle({ type: 'duplicateValues' }, style);
      case 'uniqueValues':
        return withStyle({ type: 'uniqueValues' }, style);
      case 'timePeriod':
        return withStyle({ type: 'timePeriod', timePeriod: rule.operator }, style);
      case 'formula':
        if (typeof rule.value !== 'string') return null;
        return withStyle({ type: 'expression', formula: rule.value.replace(/^=/, '') }, style);
      case 'average': {
        const above = rule.operator === 'greaterThan' || rule.operator === 'greaterThanOrEqual';
        const equal = rule.operator === 'greaterThanOrEqual' || rule.operator === 'lessThanOrEqual';
        return withStyle({ type: 'aboveAverage', aboveAverage: above, equalAverage: equal }, style);
      }
      case 'text': {
        if (BLANK_AND_ERROR_KINDS.has(String(rule.operator))) return withStyle({ type: rule.operator }, style);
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
        isObject(stop) && typeof stop.color === 'string'
          ? { ...stop, color: toArgbColor(stop.color), value: valueFromComponent(stop.value) }
          : stop,
      ),
    };
  }
  if (rule.type === 'iconSet') return iconSetFromComponent(rule);
  if (rule.type === 'dataBar' && isObject(rule.config)) {
    const config: Json = { ...rule.config, min: valueFromComponent(rule.config.min), max: valueFromComponent(rule.config.max) };
    if (typeof config.positiveColor === 'string') config.positiveColor = toArgbColor(config.positiveColor);
    if (typeof config.nativeColor === 'string') config.nativeColor = toArgbColor(config.nativeColor);
    return { ...rule, config };
  }
  return null;
}

// The program's own "Duplicate Values..." rule is stored as "uniqueValues" with its "cf-dup-" id, yet
// it highlights the values that occur more than once.
function isProgramDuplicateRule(rule: Json): boolean {
  return isObject(rule.rule) && rule.rule.type === 'uniqueValues' && typeof rule.cfId === 'string' && rule.cfId.startsWith('cf-dup-');
}

function sameJson(a: unknown, b: unknown): boolean {
  return JSON.stringify(a) === JSON.stringify(b);
}

// Rules the component cannot draw go in unchanged, so they still come back out.
export function cfRuleToComponent(rule: ConditionalFormatRule): Json {
  if (!isObject(rule) || !isObject(rule.rule)) return rule;
  const body = drawnBodyOf(rule);
  // Kept as text: the component carries it without reading colours or kinds into it.
  return body ? { ...rule, rule: { ...body, [FILE_BODY]: JSON.stringify(rule.rule) } } : rule;
}

function drawnBodyOf(rule: Json): Json | null {
  if (!isObject(rule.rule)) return null;
  return bodyToComponent(isProgramDuplicateRule(rule) ? { ...rule.rule, type: 'duplicateValues' } : rule.rule);
}

function parsedBody(text: unknown): Json | null {
  if (typeof text !== 'string') return null;
  try {
    const parsed: unknown = JSON.parse(text);
    return isObject(parsed) ? parsed : null;
  } catch {
    return null;
  }
}

// `position` is the rule's 0-based place in its sheet's list: the priority of a rule made in the app.
export function cfRuleFromComponent(rule: Json, position: number): ConditionalFormatRule {
  if (!isObject(rule) || !isObject(rule.rule)) return rule as ConditionalFormatRule;
  const { [FILE_BODY]: keptText, ...drawn } = rule.rule;
  const fileBody = parsedBody(keptText);
  const unchanged = fileBody !== null && sameJson(drawnBodyOf({ ...rule, rule: fileBody }), drawn);
  const body = unchanged ? fileBody : bodyFromComponent(drawn) ?? drawn;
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
