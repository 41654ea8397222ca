import { describe, expect, it } from 'vitest';
import { validationRuleFromComponent, validationRuleToComponent } from '../../sheet-host/adapter';
import {
  blockTexts,
  buildListValidation,
  duplicateRowPositions,
  removeDuplicatesQuestion,
  scannedBlock,
  validationAppliedMessage,
  validationOptions,
} from './data-commands';

const B2_C4 = { startRow: 1, endRow: 3, startColumn: 1, endColumn: 2 };

describe('list validation from the typed answer', () => {
  it.each([
    ['Yes,No', ['Yes', 'No']],
    [' a , ,b,, c ', ['a', 'b', 'c']],
    [',, , ,', []],
    ['', []],
    ['say "hi",x', ['say "hi"', 'x']],
  ])('%j gives the options %j', (answer, options) => {
    expect(validationOptions(answer)).toEqual(options);
  });

  it('builds the rule over the whole selection with quotes doubled', () => {
    const clock = { now: () => 1_700_000_000_000, random: () => 0.5 };
    const rule = buildListValidation(['Yes', 'say "hi"'], B2_C4, clock);
    expect(rule).toEqual({
      uid: `dv-${(1_700_000_000_000).toString(36)}-iiiiiiii`,
      type: 'list',
      formula1: '"Yes,say ""hi"""',
      formula2: '',
      operator: 'between',
      ranges: [B2_C4],
      showDropDown: false,
      showErrorMessage: true,
      errorStyle: 'stop',
      showInputMessage: true,
      promptTitle: 'Choose a value',
      promptText: 'Yes, say "hi"',
    });
    // The component's form and back leaves the record as built.
    expect(validationRuleFromComponent(validationRuleToComponent(structuredClone(rule)))).toEqual(rule);
  });

  it('counts rows and columns of the selection in its completion message', () => {
    expect(validationAppliedMessage(B2_C4, 3)).toBe('Dropdown validation applied to 3 row(s) × 2 column(s) with 3 option(s).');
  });
});

describe('remove duplicates', () => {
  const cells = (rows: Record<number, (string | number | null)[]>) => {
    const data: Record<string, Record<string, { v: unknown }>> = {};
    for (const [row, values] of Object.entries(rows)) {
      data[row] = {};
      values.forEach((v, column) => {
        if (v !== undefined) data[row][column] = { v };
      });
    }
    return data;
  };

  it.each([
    ['rows 2 and 5 match: row 5 only', [['h', 'k'], ['a', 1], ['b', 2], ['c', 3], ['a', 1]], [4]],
    ['empty rows never count', [['', ''], ['x', ''], ['', ''], ['x', '']], [3]],
    ['cells are compared separately', [['a,b', 'c'], ['a', 'b,c']], []],
    ['1 and "1" are the same text', [[1, 'x'], ['1', 'x']], [1]],
    ['several repeats of one row', [['q'], ['q'], ['q']], [1, 2]],
  ])('%s', (_label, rows, expected) => {
    expect(duplicateRowPositions(rows.map((row) => row.map(String)))).toEqual(expected);
  });

  it('scans the selection cut at the last used row and column', () => {
    const data = cells({ 0: ['h', 'h2'], 1: ['a', 1], 2: ['b', 2], 3: ['a', 1], 9: [null, null, 'far'] });
    // A1:Z1000: the block stops at row 10 and column C.
    expect(scannedBlock(data, { startRow: 0, endRow: 999, startColumn: 0, endColumn: 25 })).toEqual({
      startRow: 0,
      endRow: 9,
      startColumn: 0,
      endColumn: 2,
    });
    // A2:B4 keeps to itself: rows below and columns beside it are the user's other data.
    expect(scannedBlock(data, { startRow: 1, endRow: 3, startColumn: 0, endColumn: 1 })).toEqual({
      startRow: 1,
      endRow: 3,
      startColumn: 0,
      endColumn: 1,
    });
    // One cell stands for the block from there to the end of the used area.
    expect(scannedBlock(data, { startRow: 1, endRow: 1, startColumn: 0, endColumn: 0 })).toEqual({
      startRow: 1,
      endRow: 9,
      startColumn: 0,
      endColumn: 2,
    });
    // Nothing used below or right: the block is the start itself.
    expect(scannedBlock(data, { startRow: 50, endRow: 60, startColumn: 5, endColumn: 9 })).toEqual({
      startRow: 50,
      endRow: 50,
      startColumn: 5,
      endColumn: 5,
    });
  });

  it('reads absent, null and empty cells as empty texts', () => {
    const data = { 0: { 0: { v: 0 }, 2: { v: null } }, 1: { 1: { v: '' }, 2: { v: false } } } as never;
    expect(blockTexts(data, { startRow: 0, endRow: 2, startColumn: 0, endColumn: 2 })).toEqual([
      ['0', '', ''],
      ['', '', 'false'],
      ['', '', ''],
    ]);
  });

  it('asks with the counts and the kept-first note', () => {
    expect(removeDuplicatesQuestion(2, 7)).toBe(
      'Found 2 duplicate row(s) in the selection (7 rows total).\n\n' +
        'The first occurrence of each duplicate will be kept; subsequent matches will have their cell contents cleared.\n\nContinue?',
    );
  });
});
