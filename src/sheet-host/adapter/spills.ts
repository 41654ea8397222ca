// Dynamic arrays across the component boundary. The component keeps a spill's values beside the
// cells (its formula data model), while the file keeps them in the cells, the anchor naming the area
// (`spillRef`): a program opening the file without calculating then shows them.
import type { CellRecord, SheetSnapshot } from '../../file/snapshot-types';
import { cellAddress } from '../cell-address';

export interface SpillArea {
  startRow: number;
  endRow: number;
  startColumn: number;
  endColumn: number;
}

// By row, then column, as the component's matrices are.
export type CellMatrix<T> = Record<number | string, Record<number | string, T> | undefined>;
export type SpillValue = { v?: unknown; t?: number | null };

function isFormula(cell: CellRecord | undefined): boolean {
  return !!cell && ((typeof cell.f === 'string' && cell.f !== '') || (typeof cell.si === 'string' && cell.si !== ''));
}

function hasContent(cell: CellRecord | undefined): boolean {
  if (!cell) return false;
  if (isFormula(cell) || cell.p) return true;
  return cell.v !== undefined && cell.v !== null && cell.v !== '';
}

function parseCell(text: string): { row: number; column: number } | null {
  const match = /^\$?([A-Z]{1,3})\$?([1-9][0-9]{0,6})$/.exec(text);
  if (!match) return null;
  let column = 0;
  for (const letter of match[1]) column = column * 26 + (letter.charCodeAt(0) - 64);
  return { row: Number(match[2]) - 1, column: column - 1 };
}

export function parseSpillRef(text: unknown): SpillArea | null {
  if (typeof text !== 'string') return null;
  const [first, last = first] = text.split(':');
  const start = parseCell(first);
  const end = parseCell(last);
  if (!start || !end || end.row < start.row || end.column < start.column) return null;
  return { startRow: start.row, endRow: end.row, startColumn: start.column, endColumn: end.column };
}

export function spillRefText(area: SpillArea): string {
  const first = cellAddress(area.startRow, area.startColumn);
  return area.endRow === area.startRow && area.endColumn === area.startColumn ? first : `${first}:${cellAddress(area.endRow, area.endColumn)}`;
}

// Going in, in place: the values a saved spill left in its cells go (their styles stay), and so does
// the anchor's value, so that whichever calculation runs computes the anchor and spills it again
// beside the cells; left in, the cells would be typed constants that block the spill and outlive it.
export function spillsOutOfCells(sheet: SheetSnapshot): void {
  const rows = sheet.cellData;
  if (!rows || typeof rows !== 'object') return;
  const anchors: { row: number; column: number; area: SpillArea }[] = [];
  for (const [rowKey, row] of Object.entries(rows)) {
    if (!row || typeof row !== 'object') continue;
    for (const [columnKey, cell] of Object.entries(row)) {
      if (!cell || typeof cell !== 'object' || !('spillRef' in cell)) continue;
      const area = parseSpillRef(cell.spillRef);
      delete cell.spillRef;
      const at = { row: Number(rowKey), column: Number(columnKey) };
      if (!area || area.startRow !== at.row || area.startColumn !== at.column || !isFormula(cell)) continue;
      anchors.push({ ...at, area });
    }
  }
  for (const { row, column, area } of anchors) {
    const anchor = rows[row]?.[column];
    if (anchor) {
      delete anchor.v;
      delete anchor.t;
    }
    for (let r = area.startRow; r <= area.endRow; r += 1) {
      const cells = rows[r];
      if (!cells) continue;
      for (let c = area.startColumn; c <= area.endColumn; c += 1) {
        if (r === row && c === column) continue;
        const cell = cells[c];
        if (!cell || isFormula(cell)) continue;
        delete cell.v;
        delete cell.t;
        if (Object.keys(cell).length === 0) delete cells[c];
      }
    }
  }
}

// Coming out, for a save: each anchor names its spill area and the spill's values go into the empty
// cells of it. The sheet's cells may be the grid's own: the levels written into are copied first.
export function spillsIntoCells(sheet: SheetSnapshot, areas: CellMatrix<SpillArea> | undefined, values: CellMatrix<SpillValue> | undefined): void {
  if (!areas) return;
  let rows: Record<string, Record<string, CellRecord>> | null = null;
  const copied = new Set<string>();
  const rowFor = (row: number): Record<string, CellRecord> => {
    rows ??= sheet.cellData = { ...(sheet.cellData ?? {}) };
    const key = String(row);
    if (!copied.has(key)) {
      rows[key] = { ...(rows[key] ?? {}) };
      copied.add(key);
    }
    return rows[key];
  };
  for (const [rowKey, columns] of Object.entries(areas)) {
    if (!columns) continue;
    for (const [columnKey, area] of Object.entries(columns)) {
      const row = Number(rowKey);
      const column = Number(columnKey);
      if (!area || area.startRow !== row || area.startColumn !== column || !isFormula(sheet.cellData?.[row]?.[column])) continue;
      const anchorRow = rowFor(row);
      anchorRow[column] = { ...anchorRow[column], spillRef: spillRefText(area) };
      for (let r = area.startRow; r <= area.endRow; r += 1) {
        for (let c = area.startColumn; c <= area.endColumn; c += 1) {
          if (r === row && c === column) continue;
          const value = values?.[r]?.[c];
          if (!value || value.v === undefined || value.v === null || hasContent(sheet.cellData?.[r]?.[c])) continue;
          const cells = rowFor(r);
          const cell: CellRecord = { ...cells[c], v: value.v as CellRecord['v'] };
          if (typeof value.t === 'number') cell.t = value.t;
          cells[c] = cell;
        }
      }
    }
  }
}
