import { afterEach, describe, expect, it, vi } from 'vitest';
import type { WorkbookSnapshot } from './snapshot-types';
import { readTovalsFile, serializeTovals, writeTovalsText } from './tovals';

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('serializeTovals', () => {
  it('writes two-space JSON in the record order, without a trailing newline or BOM', () => {
    const snapshot: WorkbookSnapshot = {
      name: 'Book',
      id: 'workbook-book',
      sheetOrder: ['s1'],
      sheets: { s1: { id: 's1', name: 'Ünïcode ✓ 表', cellData: { 0: { 0: { v: 1 } } } } },
    };
    const text = serializeTovals(snapshot);
    expect(text).toBe(
      [
        '{',
        '  "name": "Book",',
        '  "id": "workbook-book",',
        '  "sheetOrder": [',
        '    "s1"',
        '  ],',
        '  "sheets": {',
        '    "s1": {',
        '      "id": "s1",',
        '      "name": "Ünïcode ✓ 表",',
        '      "cellData": {',
        '        "0": {',
        '          "0": {',
        '            "v": 1',
        '          }',
        '        }',
        '      }',
        '    }',
        '  }',
        '}',
      ].join('\n'),
    );
    expect(text.charCodeAt(0)).toBe(0x7b);
  });

  it('writes non-finite numbers as null, keeps null and drops undefined fields', () => {
    const snapshot = {
      a: Number.NaN,
      b: Number.POSITIVE_INFINITY,
      c: Number.NEGATIVE_INFINITY,
      d: null,
      e: undefined,
      f: [1, undefined, Number.NaN],
    } as WorkbookSnapshot;
    expect(JSON.parse(serializeTovals(snapshot))).toEqual({ a: null, b: null, c: null, d: null, f: [1, null, null] });
    expect(serializeTovals(snapshot)).not.toContain('"e"');
  });

  it('keeps program keys it does not model', () => {
    const snapshot: WorkbookSnapshot = {
      tovalsDrawings: { wb: { s1: [{ id: 'd1' }] } },
      definedNames: [{ name: 'Total', formulaOrRefString: 'Sheet1!$A$1' }],
      sheets: { s1: { comments: [{ ref: 'A1', text: 'x' }], cellData: { 0: { 0: { _xlsxRuns: [{ text: 'a', rPr: '<b/>' }] } } } } },
    };
    expect(JSON.parse(serializeTovals(snapshot))).toEqual(snapshot);
  });
});

describe('native file commands', () => {
  function installHost(reply: string) {
    const post = vi.fn(async (_text: string) => reply);
    vi.stubGlobal('window', { __TOVALS_HOST__: { post } });
    return post;
  }

  it('writes the serialized text through write_tovals_file', async () => {
    const post = installHost('{"ok":true,"value":null}');
    const snapshot: WorkbookSnapshot = { id: 'w', sheets: {} };
    await writeTovalsText('/tmp/a.tovals', serializeTovals(snapshot));
    expect(JSON.parse(post.mock.calls[0][0])).toEqual({
      kind: 'command',
      name: 'write_tovals_file',
      args: { path: '/tmp/a.tovals', contents: serializeTovals(snapshot) },
    });
  });

  it('reads the text through read_tovals_file and passes errors on', async () => {
    let post = installHost(JSON.stringify({ ok: true, value: '{\n  "id": "w"\n}' }));
    await expect(readTovalsFile('/tmp/a.tovals')).resolves.toBe('{\n  "id": "w"\n}');
    expect(JSON.parse(post.mock.calls[0][0]).args).toEqual({ path: '/tmp/a.tovals' });
    post = installHost(JSON.stringify({ ok: false, error: 'could not read /tmp/b.tovals: not valid UTF-8' }));
    await expect(readTovalsFile('/tmp/b.tovals')).rejects.toBe('could not read /tmp/b.tovals: not valid UTF-8');
  });
});
