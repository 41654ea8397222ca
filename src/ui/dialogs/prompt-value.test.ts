import { describe, expect, it } from 'vitest';
import { checkPromptValue } from './prompt-value';

const sheetNameCheck = (value: string) =>
  value.length > 31 ? 'Sheet name must be 31 characters or fewer (Excel limit)' : null;

describe('prompt Apply', () => {
  it.each([
    ['', undefined, { ok: false, error: 'Required' }],
    ['   ', undefined, { ok: false, error: 'Required' }],
    ['\t\n', sheetNameCheck, { ok: false, error: 'Required' }],
    ['Sheet1', undefined, { ok: true, value: 'Sheet1' }],
    ['  Budget 2024 ', undefined, { ok: true, value: 'Budget 2024' }],
    ['x'.repeat(31), sheetNameCheck, { ok: true, value: 'x'.repeat(31) }],
    ['x'.repeat(32), sheetNameCheck, { ok: false, error: 'Sheet name must be 31 characters or fewer (Excel limit)' }],
    // The check sees the trimmed value: 31 characters plus spaces pass.
    [` ${'x'.repeat(31)} `, sheetNameCheck, { ok: true, value: 'x'.repeat(31) }],
    ['Sheet1', () => '', { ok: true, value: 'Sheet1' }],
    ['Sheet1', () => undefined, { ok: true, value: 'Sheet1' }],
  ])('%j -> %j', (text, validate, expected) => {
    expect(checkPromptValue(text, validate)).toEqual(expected);
  });

  it('does not run the caller check on an empty value', () => {
    let called = false;
    checkPromptValue('  ', () => {
      called = true;
      return 'never shown';
    });
    expect(called).toBe(false);
  });
});
