import { describe, expect, it, vi } from 'vitest';
import { getOrCreateDrawingBridge } from '../sheet-host/drawing-bridge';
import { liftProgramState } from './save-prepare';
import type { WorkbookSnapshot } from './snapshot-types';

// A facade with one workbook and sheet, and no command events (the bridge then only holds charts).
function facade() {
  return {
    getActiveWorkbook: () => ({ getId: () => 'book', getActiveSheet: () => ({ getSheetId: () => 'sheet-1' }) }),
  };
}

const STALE = { book: { 'sheet-1': [{ drawingId: 'gone' }] } } as WorkbookSnapshot['tovalsDrawings'];

describe('the drawings a save stores', () => {
  it('replaces the map the file was opened with by the open workbook drawings, or drops it when there are none', () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const empty = facade();
    const snapshot: WorkbookSnapshot = { id: 'book', tovalsDrawings: structuredClone(STALE) };
    liftProgramState(empty, snapshot);
    expect(snapshot.tovalsDrawings).toBeUndefined();

    const withChart = facade();
    getOrCreateDrawingBridge(withChart).addChart(
      { chartType: 'pie', title: '', range: { startRow: 0, endRow: 1, startColumn: 0, endColumn: 1 }, sheetName: '' },
      { column: 0, row: 0, columnOffset: 0, rowOffset: 0, width: 400, height: 260 },
    );
    const saved: WorkbookSnapshot = { id: 'book', tovalsDrawings: structuredClone(STALE) };
    liftProgramState(withChart, saved);
    expect(Object.values(saved.tovalsDrawings!.book['sheet-1']).map((record) => (record as { drawingId: string }).drawingId)).toEqual([
      expect.stringMatching(/^chart-/),
    ]);
  });
});
