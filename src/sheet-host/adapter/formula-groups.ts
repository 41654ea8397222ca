// Filled-down formulas at the component's boundary. A file's column of "=D2*E2", "=D3*E3", ... is one
// formula moved row by row; handed over as separate texts, the component's formula worker parses and
// analyses every one of them again at each recalculation (about 10 s for 300,000 formulas in Chromium,
// 30 s in the app's web view). Its own shared-formula form (one cell with the text and a group id, the
// others with the id alone) lets it analyse each group once. Going in, formulas that are the same after
// their relative references are taken as offsets from their cell are grouped that way (the engine reads
// .xlsx files straight into this form, engine/src/xlsx/read/formula_groups.h, with the same rules; .tovals
// records are grouped here); going out, every cell of such a group gets its own text back, exactly as the
// file had it.
//
// Only formulas whose every part is understood are grouped: cell references (A1, $A$1, A1:B2, on this
// or another sheet), numbers, strings, operators and functions. Names, whole rows or columns, structured
// and external references, and the functions that look at their own cell's position stay as they were.
import type { CellRecord, SheetSnapshot } from '../../file/snapshot-types';
import { columnLetters } from '../cell-address';

// Group ids the program gives; a sheet whose file already uses ids of this form is left ungrouped.
export const GROUP_ID_PREFIX = '~tv';

const MAX_COLUMN = 16384;
const MAX_ROW = 1048576;

interface CellRef {
  row: number; // 0-based
  column: number; // 0-based
  rowAbsolute: boolean;
  columnAbsolute: boolean;
}

// The formula split into literal text and cell references, in order.
type FormulaPart = string | CellRef;

// Functions whose answer depends on the cell they stand in, or that turn text into references.
const POSITION_FUNCTIONS = new Set(['ROW', 'COLUMN', 'INDIRECT', 'OFFSET', 'CELL', 'ADDRESS', 'INFO', 'FORMULATEXT']);

function isIdentifierStart(code: number): boolean {
  return (code >= 65 && code <= 90) || (code >= 97 && code <= 122) || code === 95 || code === 92 || code === 36;
}

function isIdentifierPart(code: number): boolean {
  return isIdentifierStart(code) || (code >= 48 && code <= 57) || code === 46;
}

// The cell reference that is exactly text[start, end) (A1, $A$1, A$1, $A1), or null.
function readCellRef(text: string, start: number, end: number): CellRef | null {
  let i = start;
  const columnAbsolute = text.charCodeAt(i) === 36;
  if (columnAbsolute) i += 1;
  let column = 0;
  const lettersStart = i;
  while (i < end && i - lettersStart < 4) {
    const code = text.charCodeAt(i);
    if (code < 65 || code > 90) break;
    column = column * 26 + (code - 64);
    i += 1;
  }
  const letters = i - lettersStart;
  if (letters === 0 || letters > 3 || column > MAX_COLUMN) return null;
  const rowAbsolute = text.charCodeAt(i) === 36;
  if (rowAbsolute) i += 1;
  // No leading zero: the text must come back exactly as it was written.
  if (i >= end || text.charCodeAt(i) < 49 || text.charCodeAt(i) > 57 || end - i > 7) return null;
  let row = 0;
  for (; i < end; i += 1) {
    const code = text.charCodeAt(i);
    if (code < 48 || code > 57) return null;
    row = row * 10 + (code - 48);
  }
  if (row > MAX_ROW) return null;
  return { column: column - 1, row: row - 1, columnAbsolute, rowAbsolute };
}

function isDigitCode(code: number): boolean {
  return code >= 48 && code <= 57;
}

// One pass over the formula: answers its shape (the same for every cell where the formula is the same
// one moved: relative references as offsets from the cell at `row`, `column`), and fills `parts` when
// given; null when it holds anything that may not simply move with its cell, or no reference at all.
// A range's ":" must stand between two cell references.
function scanFormula(text: string, row: number, column: number, parts: FormulaPart[] | null): string | null {
  if (text.charCodeAt(0) !== 61) return null;
  let key = '';
  let literalStart = 0;
  let lastWasRef = false;
  let rangeOpen = false;
  let refs = 0;
  let i = 1;
  while (i < text.length) {
    const code = text.charCodeAt(i);
    if (code === 34 || code === 39) {
      // A string, or a quoted sheet name: up to the closing quote, a doubled quote standing for itself.
      let end = i + 1;
      for (;;) {
        if (end >= text.length) return null;
        if (text.charCodeAt(end) === code) {
          if (text.charCodeAt(end + 1) === code) end += 2;
          else break;
        } else end += 1;
      }
      if (rangeOpen) return null;
      i = end + 1;
      lastWasRef = false;
      continue;
    }
    if (isIdentifierStart(code)) {
      let end = i + 1;
      while (end < text.length && isIdentifierPart(text.charCodeAt(end))) end += 1;
      const next = text.charCodeAt(end);
      const ref = next === 40 || next === 33 ? null : readCellRef(text, i, end);
      if (ref) {
        const literal = text.slice(literalStart, i);
        key += literal;
        key += ref.columnAbsolute ? `\u0000$${ref.column}` : `\u0000c${ref.column - column}`;
        key += ref.rowAbsolute ? `$${ref.row}\u0000` : `r${ref.row - row}\u0000`;
        if (parts) {
          if (literal !== '') parts.push(literal);
          parts.push(ref);
        }
        literalStart = end;
        refs += 1;
        lastWasRef = true;
        rangeOpen = false;
      } else {
        if (rangeOpen) return null;
        const token = text.slice(i, end);
        if (next === 40) {
          // A function: its name, without the prefix newer functions carry in files.
          if (token.includes('$')) return null;
          const upper = token.toUpperCase();
          if (POSITION_FUNCTIONS.has(upper.startsWith('_XLFN.') ? upper.slice(6) : upper)) return null;
        } else if (next === 33) {
          if (token.includes('$')) return null;
        } else if (!/^(TRUE|FALSE)$/i.test(token)) {
          // A name, a whole column, or something else that is not known to move with the cell.
          return null;
        }
        lastWasRef = false;
      }
      i = end;
      continue;
    }
    if (code === 58) {
      if (!lastWasRef || rangeOpen) return null;
      rangeOpen = true;
      i += 1;
      continue;
    }
    // "[" and "]" are structured or external references; "#" starts an error value or a spill
    // reference; "@" is an intersection.
    if (code === 91 || code === 93 || code === 35 || code === 64) return null;
    if (rangeOpen && code !== 32) return null;
    if (isDigitCode(code)) {
      // A number, exponent included, so that "1E5" is not read as a reference.
      let end = i + 1;
      while (end < text.length && (isDigitCode(text.charCodeAt(end)) || text.charCodeAt(end) === 46)) end += 1;
      const e = text.charCodeAt(end);
      if (e === 69 || e === 101) {
        const sign = text.charCodeAt(end + 1);
        if (isDigitCode(sign) || sign === 43 || sign === 45) {
          end += 2;
          while (end < text.length && isDigitCode(text.charCodeAt(end))) end += 1;
        }
      }
      if (end < text.length && isIdentifierStart(text.charCodeAt(end))) return null;
      i = end;
      lastWasRef = false;
      continue;
    }
    if (code !== 32) lastWasRef = false;
    i += 1;
  }
  if (rangeOpen || refs === 0) return null;
  const rest = text.slice(literalStart);
  if (parts && rest !== '') parts.push(rest);
  return key + rest;
}

// The formula split into literal text and cell references, or null when it does not simply move with
// its cell (or has no reference to move).
export function formulaParts(text: string): FormulaPart[] | null {
  const parts: FormulaPart[] = [];
  return scanFormula(text, 0, 0, parts) === null ? null : parts;
}

// The formula moved by the given rows and columns; null when a reference would leave the grid.
export function moveFormula(parts: FormulaPart[], rows: number, columns: number): string | null {
  let text = '';
  for (const part of parts) {
    if (typeof part === 'string') {
      text += part;
      continue;
    }
    const column = part.columnAbsolute ? part.column : part.column + columns;
    const row = part.rowAbsolute ? part.row : part.row + rows;
    if (column < 0 || column >= MAX_COLUMN || row < 0 || row >= MAX_ROW) return null;
    text += `${part.columnAbsolute ? '$' : ''}${columnLetters(column)}${part.rowAbsolute ? '$' : ''}${row + 1}`;
  }
  return text;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return !!value && typeof value === 'object' && !Array.isArray(value);
}

// Row and column keys of the record are whole numbers written plainly.
export function isIndexKey(key: string): boolean {
  const code = key.charCodeAt(0);
  if (code === 48) return key.length === 1;
  if (!(code >= 49 && code <= 57)) return false;
  for (let i = 1; i < key.length; i += 1) if (!isDigitCode(key.charCodeAt(i))) return false;
  return true;
}

interface Group {
  first: CellRecord;
  id: string | null;
}

// Groups one sheet's formulas as its cells are visited in row and column order: each formula that is
// the same as an earlier one moved joins that one's group. Nothing changes until `finish`, which answers
// how many cells joined a group; a sheet that already uses ids of the program's form is left as it came.
export function formulaGrouper(): { visit(cell: CellRecord, row: number, column: number): void; finish(): number } {
  const groups = new Map<string, Group>();
  const joining: { cell: CellRecord; group: Group }[] = [];
  let nextId = 0;
  let ownIdSeen = false;
  return {
    visit(cell, row, column) {
      // Grouped already (the engine reads .xlsx files that way): nothing left to find.
      if (ownIdSeen) return;
      if (cell.si !== undefined && cell.si !== null) {
        if (typeof cell.si === 'string' && cell.si.startsWith(GROUP_ID_PREFIX)) ownIdSeen = true;
        return;
      }
      if (typeof cell.f !== 'string' || cell.f === '') return;
      const key = scanFormula(cell.f, row, column, null);
      if (key === null) return;
      const group = groups.get(key);
      if (!group) {
        groups.set(key, { first: cell, id: null });
        return;
      }
      if (group.id === null) {
        group.id = `${GROUP_ID_PREFIX}${nextId}`;
        nextId += 1;
      }
      joining.push({ cell, group });
    },
    finish() {
      if (ownIdSeen) return 0;
      for (const group of groups.values()) if (group.id !== null) group.first.si = group.id;
      // Cleared rather than deleted: a deleted key would turn every such cell into a slower, larger
      // kind of object.
      for (const { cell, group } of joining) {
        cell.f = undefined;
        cell.si = group.id as string;
      }
      return joining.length;
    },
  };
}

// Changes the sheet in place (see `formulaGrouper`).
export function groupFormulas(sheet: SheetSnapshot): number {
  const rows = sheet.cellData as unknown;
  if (!isObject(rows)) return 0;
  const grouper = formulaGrouper();
  for (const rowKey in rows) {
    const row = rows[rowKey];
    if (!isObject(row) || !isIndexKey(rowKey)) continue;
    const r = Number(rowKey);
    for (const columnKey in row) {
      const cell = row[columnKey];
      if (isObject(cell) && isIndexKey(columnKey)) grouper.visit(cell as CellRecord, r, Number(columnKey));
    }
  }
  return grouper.finish();
}

// The text a grouped cell shows, for a group whose first cell's formula cannot be moved here.
export type MoveFallback = (formula: string, rows: number, columns: number) => string | null;

function isProgramGroup(cell: unknown): cell is CellRecord & { si: string } {
  return isObject(cell) && typeof cell.si === 'string' && cell.si.startsWith(GROUP_ID_PREFIX);
}

function isAnyGroup(cell: unknown): cell is CellRecord & { si: string } {
  return isObject(cell) && typeof cell.si === 'string' && cell.si !== '';
}

// A copy of the cell, without its group id unless it is kept.
function copyCell(cell: CellRecord, keepId: boolean): CellRecord {
  const copy: Record<string, unknown> = {};
  for (const key in cell) if (keepId || key !== 'si') copy[key] = (cell as Record<string, unknown>)[key];
  return copy as CellRecord;
}

// Gives each cell of the chosen groups its own formula text, the group's text moved to it; the ids are
// dropped or kept. Rows and cells that change are copies; the sheet's own cell records (the live
// workbook's) are left as they are.
function spellOutGroups(sheet: SheetSnapshot, chosen: (cell: unknown) => cell is CellRecord & { si: string },
                        keepIds: boolean, fallback?: MoveFallback): void {
  const rows = sheet.cellData as unknown;
  if (!isObject(rows)) return;
  // The component takes a group's text from the last of its cells that has one.
  const texts = new Map<string, { f: string; row: number; column: number; parts?: FormulaPart[] | null }>();
  let grouped = false;
  for (const rowKey in rows) {
    const row = rows[rowKey];
    if (!isObject(row) || !isIndexKey(rowKey)) continue;
    for (const columnKey in row) {
      const cell = row[columnKey];
      if (!chosen(cell)) continue;
      grouped = true;
      if (typeof cell.f === 'string' && cell.f !== '') texts.set(cell.si, { f: cell.f, row: Number(rowKey), column: Number(columnKey) });
    }
  }
  if (!grouped) return;
  const out: Record<string, unknown> = {};
  for (const rowKey in rows) {
    const row = rows[rowKey];
    if (!isObject(row) || !isIndexKey(rowKey)) {
      out[rowKey] = row;
      continue;
    }
    let copy: Record<string, unknown> | null = null;
    for (const columnKey in row) {
      const cell = row[columnKey];
      if (!chosen(cell)) continue;
      const hasText = typeof cell.f === 'string' && cell.f !== '';
      // A cell that keeps its id and has its own text needs nothing.
      if (keepIds && hasText) continue;
      copy ??= { ...row };
      const own = copyCell(cell, keepIds);
      const text = texts.get(cell.si);
      if (text && !hasText) {
        if (text.parts === undefined) text.parts = formulaParts(text.f);
        const rowsMoved = Number(rowKey) - text.row;
        const columnsMoved = Number(columnKey) - text.column;
        const moved = text.parts ? moveFormula(text.parts, rowsMoved, columnsMoved) : (fallback?.(text.f, rowsMoved, columnsMoved) ?? null);
        if (moved !== null) own.f = moved;
      }
      copy[columnKey] = own;
    }
    out[rowKey] = copy ?? row;
  }
  sheet.cellData = out as SheetSnapshot['cellData'];
}

// The saved sheet with every program-made group taken apart again: each cell has its own formula text
// and no group id, as the file had it.
export function ungroupFormulas(sheet: SheetSnapshot, fallback?: MoveFallback): void {
  spellOutGroups(sheet, isProgramGroup, false, fallback);
}

// For a file that keeps one text per cell (.xlsx): every cell of the component's own groups (a function
// inserted over a range, say) gets the text the formula bar shows for it; the ids stay.
export function spellOutComponentGroups(sheet: SheetSnapshot, fallback?: MoveFallback): void {
  spellOutGroups(sheet, isAnyGroup, true, fallback);
}
