// Validation rules: the record shape files carry <-> the component's form. The component reads a
// literal list unquoted ("Yes,No") and marks every value invalid when it is given the file's quoted
// formula string; its error style is a number.
import type { ValidationRuleRecord } from '../../file/snapshot-types';
import { quoteFormulaString, unquoteFormulaString } from './conditional-format';

type Json = Record<string, unknown>;

const ERROR_STYLES: [string, number][] = [
  ['information', 0],
  ['stop', 1],
  ['warning', 2],
];

const LIST_TYPES = new Set(['list', 'listMultiple']);

// A list rule carrying an operator (the program's own rules say "between") makes the component
// reject every value, so the operator travels under this key while the rule is in the grid.
const PARKED_LIST_OPERATOR = '_tovalsListOperator';

function isObject(value: unknown): value is Json {
  return !!value && typeof value === 'object' && !Array.isArray(value);
}

// File: a quoted literal list, or a reference without "=". Component: the bare list, or "=" + reference.
export function listFormulaToComponent(formula: string): string {
  const literal = unquoteFormulaString(formula);
  if (literal !== null) return literal;
  if (formula === '' || formula.startsWith('=')) return formula;
  return `=${formula}`;
}

export function listFormulaFromComponent(formula: string): string {
  if (formula.startsWith('=')) return formula.slice(1);
  return quoteFormulaString(formula);
}

// Keys keep their places, so a rule read and written unchanged is byte-for-byte the same text.
export function validationRuleToComponent(rule: ValidationRuleRecord): Json {
  if (!isObject(rule)) return rule;
  const list = LIST_TYPES.has(String(rule.type));
  const result: Json = {};
  for (const [key, value] of Object.entries(rule)) {
    if (key === 'formula1' && list && typeof value === 'string') result.formula1 = listFormulaToComponent(value);
    else if (key === 'errorStyle') result.errorStyle = ERROR_STYLES.find(([name]) => name === value)?.[1] ?? value;
    else if (key === 'promptText') result.prompt = value;
    else if (key === 'operator' && list) result[PARKED_LIST_OPERATOR] = value;
    else result[key] = value;
  }
  return result;
}

export function validationRuleFromComponent(rule: Json): ValidationRuleRecord {
  if (!isObject(rule)) return rule as ValidationRuleRecord;
  const list = LIST_TYPES.has(String(rule.type));
  const result: Json = {};
  for (const [key, value] of Object.entries(rule)) {
    if (key === 'formula1' && list && typeof value === 'string') result.formula1 = listFormulaFromComponent(value);
    else if (key === 'errorStyle') result.errorStyle = ERROR_STYLES.find(([, code]) => code === value)?.[0] ?? value;
    else if (key === 'prompt') result.promptText = value;
    else if (key === PARKED_LIST_OPERATOR) result.operator = value;
    else result[key] = value;
  }
  return result as ValidationRuleRecord;
}

type RulesBySheet = Record<string, unknown>;

function mapRulesBySheet(data: RulesBySheet, convert: (rule: Json) => unknown): RulesBySheet {
  const result: RulesBySheet = {};
  for (const [sheetId, rules] of Object.entries(data)) {
    result[sheetId] = Array.isArray(rules) ? rules.map((rule) => convert(rule as Json)) : rules;
  }
  return result;
}

export function validationDataToComponent(data: RulesBySheet): RulesBySheet {
  return mapRulesBySheet(data, (rule) => validationRuleToComponent(rule as ValidationRuleRecord));
}

export function validationDataFromComponent(data: RulesBySheet): RulesBySheet {
  return mapRulesBySheet(data, validationRuleFromComponent);
}
