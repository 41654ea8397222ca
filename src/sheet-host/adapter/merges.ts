// Merged ranges at the component's boundary. A file may merge far past its last row or column (a whole
// grid, A1:XFD1048576, is legal): the component would lay out every one of those cells and never
// draw again. Going in, a merge is cut at the sheet's extent; going out, a merge still exactly as it was
// cut is written as the file had it.
import type { CellRange, SheetSnapshot } from '../../file/snapshot-types';

export interface CutMerge {
  cut: CellRange;
  file: CellRange;
}

function isIndex(value: unknown): value is number {
  return typeof value === 'number' && Number.isInteger(value) && value >= 0;
}

function sameRange(a: CellRange, b: CellRange): boolean {
  return a.startRow === b.startRow && a.endRow === b.endRow && a.startColumn === b.startColumn && a.endColumn === b.endColumn;
}

// Changes the sheet in place; answers the merges it cut. A merge that starts past the extent is left
// alone (the component grows the sheet for it, as for any cell there).
export function cutMergesToExtent(sheet: SheetSnapshot): CutMerge[] {
  const merges = sheet.mergeData;
  const rows = sheet.rowCount;
  const columns = sheet.columnCount;
  if (!Array.isArray(merges) || !isIndex(rows) || !isIndex(columns) || rows === 0 || columns === 0) return [];
  const cutMerges: CutMerge[] = [];
  sheet.mergeData = merges.map((merge) => {
    if (!merge || !isIndex(merge.startRow) || !isIndex(merge.endRow) || !isIndex(merge.startColumn) || !isIndex(merge.endColumn)) return merge;
    if (merge.startRow >= rows || merge.startColumn >= columns) return merge;
    if (merge.endRow < rows && merge.endColumn < columns) return merge;
    const cut = { ...merge, endRow: Math.min(merge.endRow, rows - 1), endColumn: Math.min(merge.endColumn, columns - 1) };
    cutMerges.push({ cut, file: merge });
    return cut;
  });
  return cutMerges;
}

// Changes the saved sheet in place: each cut merge the user left as it was goes back to the file's form.
export function restoreCutMerges(sheet: SheetSnapshot, cutMerges: CutMerge[]): void {
  if (!Array.isArray(sheet.mergeData) || cutMerges.length === 0) return;
  sheet.mergeData = sheet.mergeData.map((merge) => cutMerges.find(({ cut }) => merge && sameRange(merge, cut))?.file ?? merge);
}
