import { describe, expect, test } from 'vitest';
import type { CellRecord } from '../../file/snapshot-types';
import {
  collectPrintValues,
  displayText,
  evaluateArithmetic,
  printBlock,
  printRowsHtml,
  printTitle,
  resolveFormula,
  type PrintSourceCell,
} from './print-copy';

// "A1" -> cell; shown records stand for what the grid displays (formula results, number formats).
function cells(entries: Record<string, CellRecord | [CellRecord, CellRecord]>): PrintSourceCell[] {
  return Object.entries(entries).map(([ref, record]) => {
    const match = /^([A-Z]+)(\d+)$/.exec(ref)!;
    let column = 0;
    for (const letter of match[1]) column = column * 26 + letter.charCodeAt(0) - 64;
    const [raw, shown] = Array.isArray(record) ? record : [record, undefined];
    return { row: Number(match[2]) - 1, column: column - 1, raw, shown };
  });
}

function table(entries: Record<string, CellRecord | [CellRecord, CellRecord]>): string[][] {
  const values = collectPrintValues(cells(entries));
  const block = printBlock(values);
  const html = printRowsHtml(values, block, block.startRow, block.endRow + 1);
  const doc = html.split('</tr>').filter(Boolean);
  return doc.map((row) => [...row.matchAll(/<td>(.*?)<\/td>/g)].map((m) => m[1]));
}

describe('display text of a value', () => {
  test.each([
    [null, ''],
    [undefined, ''],
    ['text', 'text'],
    [42, '42'],
    [0.1 + 0.2, '0.30000000000000004'],
    [true, 'TRUE'],
    [false, 'FALSE'],
    [{ m: 'shown', v: 1 }, 'shown'],
    [{ v: 7 }, '7'],
    [{ p: { body: { dataStream: 'line one\rline two\r\n' } } }, 'line one\nline two'],
    [{ p: { body: {} } }, ''],
  ])('%j prints as %j', (value, expected) => {
    expect(displayText(value)).toBe(expected);
  });
});

describe('formula resolving', () => {
  const values: Record<string, unknown> = { A1: 21, A2: ' 4 ', A3: 'word', A4: '' };
  test.each([
    ['=A1*2', 42],
    ['=A1+A2', 25],
    ['=-(A1+1)/2', -11],
    ['=Z9+1', 1],
    ['=A4+3', 3],
    ['=A3*2', null],
    ['=1/0', null],
    ['=SUM(A1:A3)', null],
    ['=a1+1', null],
    ['A1+1', null],
    ['=2^3', null],
    ['=(1+2', null],
    ['=1 2', null],
  ])('%s resolves to %j', (formula, expected) => {
    expect(resolveFormula(formula, (ref) => values[ref])).toBe(expected);
  });

  test('arithmetic keeps operator precedence', () => {
    expect(evaluateArithmetic('2+3*4-(6/3)')).toBe(12);
  });
});

describe('what prints in each cell', () => {
  test('a formula prints the value the sheet computed for it', () => {
    expect(
      table({ A1: { v: 1 }, A2: { v: 2 }, A3: { v: 3 }, A4: { f: '=SUM(A1:A3)', v: 6 } }).map((row) => row[0]),
    ).toEqual(['1', '2', '3', '6']);
  });

  test('formulas without a computed value are resolved, or print their text', () => {
    const printed = table({ A1: { v: 21 }, B1: { f: '=A1*2' }, C1: { v: '=1/0' }, A2: { v: 'word' }, B2: { f: '=A2*2' } });
    expect(printed[0].slice(0, 3)).toEqual(['21', '42', '=1/0']);
    expect(printed[1].slice(0, 2)).toEqual(['word', '=A2*2']);
  });

  test('an uncomputed formula can use another one resolved before it', () => {
    expect(table({ A1: { v: 2 }, B1: { f: '=A1*3' }, C1: { f: '=B1+1' } })[0]).toEqual(['2', '6', '7']);
  });

  test('number formats print as the grid shows them; formulas read the plain number', () => {
    const printed = table({
      A1: [{ v: 0.125, s: 'pct' }, { v: '12.50%', t: 2 }],
      B1: [{ v: 45000, s: 'date' }, { v: '2023-03-15' }],
      C1: { f: '=A1*2' },
    });
    expect(printed[0]).toEqual(['12.50%', '2023-03-15', '0.25']);
  });

  test('rich text, errors and escapes print as text', () => {
    const printed = table({
      A1: { p: { body: { dataStream: 'rich <b>\r\n' } } },
      B1: { f: '=1/0', v: '#DIV/0!' },
      C1: { v: 'a & "b"' },
    });
    expect(printed[0]).toEqual(['rich &#60;b&#62;', '#DIV/0!', 'a &#38; &#34;b&#34;']);
  });
});

describe('the printed block', () => {
  test.each([
    ['an empty sheet prints 5 by 5 empty', {}, { startRow: 0, endRow: 4, startColumn: 0, endColumn: 4 }],
    ['a single value in C3 prints C3:E5', { C3: { v: 1 } }, { startRow: 2, endRow: 4, startColumn: 2, endColumn: 4 }],
    ['A1 and A80 print every row between', { A1: { v: 1 }, A80: { v: 2 } }, { startRow: 0, endRow: 79, startColumn: 0, endColumn: 2 }],
    ['a block beyond column T still prints', { Z100: { v: 1 } }, { startRow: 99, endRow: 101, startColumn: 25, endColumn: 27 }],
    ['an empty text counts as a cell', { B2: { v: '' }, D7: { v: 3 } }, { startRow: 1, endRow: 6, startColumn: 1, endColumn: 3 }],
  ] as [string, Record<string, CellRecord>, object][])('%s', (_name, entries, expected) => {
    expect(printBlock(collectPrintValues(cells(entries)))).toEqual(expected);
  });

  test('300 rows print 300 table rows', () => {
    const entries: Record<string, CellRecord> = {};
    for (let row = 1; row <= 300; row++) entries[`A${row}`] = { v: row };
    const printed = table(entries);
    expect(printed).toHaveLength(300);
    expect(printed[299][0]).toBe('300');
  });

  test('a slice of rows is cut at the end of the block', () => {
    const values = collectPrintValues(cells({ A1: { v: 1 } }));
    expect(printRowsHtml(values, printBlock(values), 2, 100).split('<tr>').length - 1).toBe(1);
  });
});

describe('the title of the header line', () => {
  test.each([
    [null, 'Untitled'],
    ['', 'Untitled'],
    ['/home/me/books/budget.xlsx', 'budget.xlsx'],
    ['C:\\Users\\me\\plan.tovals', 'plan.tovals'],
  ])('%j gives %j', (path, expected) => {
    expect(printTitle(path)).toBe(expected);
  });
});
