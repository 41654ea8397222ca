import { describe, expect, it } from 'vitest';
import { snapshotJsonText } from './json-slices';
import type { WorkbookSnapshot } from './snapshot-types';

function workbook(): WorkbookSnapshot {
  const many: Record<string, unknown> = {};
  for (let row = 0; row < 3000; row++) many[row] = { 0: { v: row, s: 'st' }, 2: { f: '=A1*2', v: `"quoted"\n${row}` } };
  return {
    id: 'wb',
    name: 'Book "one"',
    sheetOrder: ['s1', 's2', 's3', 's4'],
    sheets: {
      s1: { id: 's1', name: 'Rows', cellData: many, rowCount: 3000 },
      // A row of no cells, a member without text, keys that are not row numbers.
      s2: { id: 's2', cellData: { 5: {}, 7: { 1: { v: undefined, t: 1 } }, note: 'x', gone: undefined }, merges: [] },
      s3: { id: 's3', cellData: {} },
      s4: { id: 's4', name: '__tovals_cells_0_', cellData: [] as unknown },
    } as unknown as WorkbookSnapshot['sheets'],
    resources: [{ name: 'R', data: '{"a":1}' }],
  } as WorkbookSnapshot;
}

describe('workbook record text in slices', () => {
  it.each([0, 2])('equals JSON.stringify with indent %i, pausing between slices, the record left as it was', async (indent) => {
    const snapshot = workbook();
    const before = JSON.stringify(snapshot);
    let pauses = 0;
    const text = await snapshotJsonText(snapshot, indent, async () => void pauses++, 0);
    expect(text).toBe(indent ? JSON.stringify(snapshot, null, indent) : JSON.stringify(snapshot));
    expect(JSON.stringify(snapshot)).toBe(before);
    expect(pauses).toBeGreaterThan(3);
  });

  it('writes a record without sheets as it is', async () => {
    const snapshot = { id: 'x', sheets: undefined } as unknown as WorkbookSnapshot;
    expect(await snapshotJsonText(snapshot)).toBe(JSON.stringify(snapshot));
  });
});
