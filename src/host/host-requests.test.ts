import { describe, expect, test } from 'vitest';
import { parseHostRequest } from './host-requests';

describe('requests from the window', () => {
  test.each([
    [{ kind: 'close' }, { kind: 'close' }],
    [{ kind: 'open', path: '/home/ana/Q3 Übersicht.xlsx' }, { kind: 'open', path: '/home/ana/Q3 Übersicht.xlsx' }],
    [{ kind: 'open', path: '/d', error: 'it is a folder, not a file' }, { kind: 'open', path: '/d', error: 'it is a folder, not a file' }],
    [{ kind: 'open', path: '/a.xlsx', error: '' }, { kind: 'open', path: '/a.xlsx' }],
    [{ kind: 'open', path: '' }, null],
    [{ kind: 'open' }, null],
    [{ kind: 'open', path: 42 }, null],
    [{ kind: 'quit' }, null],
    ['close', null],
    [null, null],
  ])('%o is read as %o', (value, expected) => {
    expect(parseHostRequest(value)).toEqual(expected);
  });
});
