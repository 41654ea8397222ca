import { describe, expect, test } from 'vitest';
import type { SheetSnapshot } from '../../file/snapshot-types';
import { linksIntoCells } from './links';

const link = (row: number, column: number, url: string, external = true) => ({ row, column, url, external });

describe("a file's links as the cells' rich text", () => {
  test('text, number and empty cells take a document whose whole text is the link', () => {
    const sheet: SheetSnapshot = {
      cellData: { 0: { 0: { v: 'Site', s: 'link' }, 1: { v: 42, t: 2 } } },
      hyperlinks: [link(0, 0, 'https://a.example/'), link(0, 1, 'https://b.example/'), link(3, 2, 'mailto:c@example.org')],
    };
    linksIntoCells(sheet);
    const cells = sheet.cellData!;
    expect(cells[0][0]).toMatchObject({ v: 'Site', t: 1, s: 'link' });
    expect(cells[0][0].p?.body).toMatchObject({
      dataStream: 'Site\r\n',
      paragraphs: [{ startIndex: 4 }],
      customRanges: [{ startIndex: 0, endIndex: 3, rangeType: 0, properties: { url: 'https://a.example/' } }],
    });
    expect(cells[0][1]).toMatchObject({ v: '42', t: 1 });
    expect(cells[3][2].v).toBe('mailto:c@example.org');
    expect(cells[3][2].p?.body?.customRanges?.[0]).toMatchObject({ endIndex: 19 });
  });

  test('rich text keeps its runs and gains the link once; formula cells and links into the workbook are left alone', () => {
    const rich = { body: { dataStream: 'ab c\r\n', textRuns: [{ st: 0, ed: 2, ts: { bl: 1 as const } }], customRanges: [] } };
    const sheet: SheetSnapshot = {
      cellData: { 1: { 1: { v: 'ab c', p: rich }, 2: { v: 3, f: '=1+2' } } },
      hyperlinks: [link(1, 1, 'https://r.example/'), link(1, 1, 'https://r.example/'), link(1, 2, 'https://f.example/'), link(5, 5, 'Data!A1', false)],
    };
    linksIntoCells(sheet);
    const cells = sheet.cellData!;
    expect(cells[1][1].p?.body?.textRuns).toEqual([{ st: 0, ed: 2, ts: { bl: 1 } }]);
    expect(cells[1][1].p?.body?.customRanges).toEqual([
      { startIndex: 0, endIndex: 3, rangeType: 0, rangeId: 'link-1-1', properties: { url: 'https://r.example/' } },
    ]);
    expect(cells[1][2]).toEqual({ v: 3, f: '=1+2' });
    expect(cells[5]).toBeUndefined();
  });

  test.each([
    ['no list', {}],
    ['records without a cell or url', { hyperlinks: [{ row: -1, column: 0, url: 'https://x', external: true }, { row: 0, column: 0, url: '', external: true }, 7] }],
  ])('%s: no cell is touched', (_, extra) => {
    const sheet = { cellData: { 0: { 0: { v: 'x' } } }, ...extra } as SheetSnapshot;
    linksIntoCells(sheet);
    expect(sheet.cellData).toEqual({ 0: { 0: { v: 'x' } } });
  });
});
