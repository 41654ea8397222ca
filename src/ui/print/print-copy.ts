// The printable copy of a sheet: which cells print, with which text, over which block of rows and
// columns. Plain functions over cell records, so a large sheet can be fed in slices.
import type { CellRecord } from '../../file/snapshot-types';

export interface PrintBlock {
  startRow: number;
  endRow: number;
  startColumn: number;
  endColumn: number;
}

export type PrintValues = Map<number, Map<number, unknown>>;

// One cell as the sheet holds it (`raw`) and as the grid shows it (`shown`: formula results and
// number formats applied), when the grid can say.
export interface PrintSourceCell {
  row: number;
  column: number;
  raw: CellRecord;
  shown?: CellRecord | null;
}

export const EMPTY_BLOCK: PrintBlock = { startRow: 0, endRow: 4, startColumn: 0, endColumn: 4 };
// Small blocks still print three rows and three columns from their first cell.
const MIN_EXTENT = 2;

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function richText(value: Record<string, unknown>): string | null {
  const body = isRecord(value.p) && isRecord(value.p.body) ? value.p.body : null;
  if (!body || typeof body.dataStream !== 'string') return null;
  return body.dataStream.replace(/\r?\n$/, '').replace(/\r\n?/g, '\n');
}

export function displayText(value: unknown): string {
  if (value === null || value === undefined) return '';
  if (typeof value === 'string') return value;
  if (typeof value === 'number') return String(value);
  if (typeof value === 'boolean') return value ? 'TRUE' : 'FALSE';
  if (isRecord(value)) {
    if (typeof value.m === 'string') return value.m;
    if (typeof value.v === 'string' || typeof value.v === 'number') return displayText(value.v);
    return richText(value) ?? '';
  }
  return String(value);
}

export function isFormulaCell(cell: CellRecord): boolean {
  return (typeof cell.f === 'string' && cell.f !== '') || (typeof cell.si === 'string' && cell.si !== '') ||
    (typeof cell.v === 'string' && cell.v.startsWith('='));
}

function hasValue(value: unknown): boolean {
  return value !== null && value !== undefined && value !== '';
}

// "=A1*2" over the values collected so far; null when it is more than arithmetic on plain numbers.
export function resolveFormula(text: string, valueAt: (ref: string) => unknown): number | null {
  if (!text.startsWith('=')) return null;
  const body = text.slice(1).trim();
  if (!/^[A-Z0-9 +\-*/().,"']*$/.test(body)) return null;
  let failed = false;
  const substituted = body.replace(/[A-Z]+[0-9]+/g, (ref) => {
    const value = valueAt(ref);
    if (value === null || value === undefined || value === '') return '0';
    if (typeof value === 'number' && Number.isFinite(value)) return `(${value})`;
    if (typeof value === 'string' && value.trim() !== '' && Number.isFinite(Number(value.trim()))) return `(${Number(value.trim())})`;
    failed = true;
    return '0';
  });
  if (failed) return null;
  const result = evaluateArithmetic(substituted);
  return result !== null && Number.isFinite(result) ? result : null;
}

// + - * / with unary minus and parentheses over decimal numbers; null on anything else.
export function evaluateArithmetic(text: string): number | null {
  const tokens = text.match(/\d+(?:\.\d+)?|\.\d+|[+\-*/()]|\S/g) ?? [];
  let at = 0;
  const peek = () => tokens[at];
  const isNumber = (token: string | undefined) => token !== undefined && /^(\d+(\.\d+)?|\.\d+)$/.test(token);
  function expression(): number | null {
    let left = term();
    while (left !== null && (peek() === '+' || peek() === '-')) {
      const operator = tokens[at++];
      const right = term();
      if (right === null) return null;
      left = operator === '+' ? left + right : left - right;
    }
    return left;
  }
  function term(): number | null {
    let left = factor();
    while (left !== null && (peek() === '*' || peek() === '/')) {
      const operator = tokens[at++];
      const right = factor();
      if (right === null) return null;
      left = operator === '*' ? left * right : left / right;
    }
    return left;
  }
  function factor(): number | null {
    const token = tokens[at++];
    if (token === '-') {
      const inner = factor();
      return inner === null ? null : -inner;
    }
    if (token === '(') {
      const inner = expression();
      if (tokens[at++] !== ')') return null;
      return inner;
    }
    return isNumber(token) ? Number(token) : null;
  }
  if (tokens.length === 0) return null;
  const value = expression();
  return at === tokens.length ? value : null;
}

// Cells are keyed by one number; 16,384 is the widest sheet the files allow.
const MAX_COLUMNS = 16_384;

function cellKey(row: number, column: number): number {
  return row * MAX_COLUMNS + column;
}

// "AA10" -> its key, or null past the widest sheet.
function refKey(ref: string): number | null {
  const match = /^([A-Z]+)([0-9]+)$/.exec(ref);
  if (!match) return null;
  let column = 0;
  for (const letter of match[1]) column = column * 26 + (letter.charCodeAt(0) - 64);
  const row = Number(match[2]);
  return column > MAX_COLUMNS || row < 1 ? null : cellKey(row - 1, column - 1);
}

function setValue(values: PrintValues, row: number, column: number, value: unknown): void {
  let columns = values.get(row);
  if (!columns) values.set(row, (columns = new Map()));
  columns.set(column, value);
}

// Gathers what prints, in row and column order. A formula prints the value the sheet computed for it;
// one without a computed value is resolved when it is plain arithmetic, else prints its text.
export class PrintCollector {
  readonly values: PrintValues = new Map();
  private readonly plain = new Map<number, unknown>();
  private readonly pending: { row: number; column: number; text: string }[] = [];

  add({ row, column, raw, shown }: PrintSourceCell): void {
    if (!isRecord(raw)) return;
    const view = shown && isRecord(shown) ? shown : raw;
    if (isFormulaCell(raw)) {
      const computed = hasValue(view.v) && !(typeof view.v === 'string' && view.v.startsWith('=')) ? view.v : null;
      if (computed !== null) {
        setValue(this.values, row, column, computed);
        this.plain.set(cellKey(row, column), hasValue(raw.v) && !(typeof raw.v === 'string' && raw.v.startsWith('=')) ? raw.v : computed);
      } else {
        this.pending.push({ row, column, text: typeof raw.f === 'string' && raw.f !== '' ? raw.f : typeof raw.v === 'string' ? raw.v : '' });
      }
      return;
    }
    if (view.v !== null && view.v !== undefined) {
      setValue(this.values, row, column, view.v);
      this.plain.set(cellKey(row, column), raw.v ?? view.v);
    } else if (isRecord(raw.p)) {
      // Rich text keeps its words in the document body only.
      setValue(this.values, row, column, { p: raw.p });
    }
  }

  finish(): PrintValues {
    for (const { row, column, text } of this.pending.splice(0)) {
      const resolved = resolveFormula(text, (ref) => {
        const key = refKey(ref);
        return key === null ? undefined : this.plain.get(key);
      });
      setValue(this.values, row, column, resolved ?? text);
      if (resolved !== null) this.plain.set(cellKey(row, column), resolved);
    }
    return this.values;
  }
}

export function collectPrintValues(cells: Iterable<PrintSourceCell>): PrintValues {
  const collector = new PrintCollector();
  for (const cell of cells) collector.add(cell);
  return collector.finish();
}

// The smallest block holding every printed cell, at least three by three from its first cell.
export function printBlock(values: PrintValues): PrintBlock {
  let startRow = Infinity;
  let endRow = -Infinity;
  let startColumn = Infinity;
  let endColumn = -Infinity;
  for (const [row, columns] of values) {
    if (columns.size === 0) continue;
    startRow = Math.min(startRow, row);
    endRow = Math.max(endRow, row);
    for (const column of columns.keys()) {
      startColumn = Math.min(startColumn, column);
      endColumn = Math.max(endColumn, column);
    }
  }
  if (!Number.isFinite(startRow)) return { ...EMPTY_BLOCK };
  return {
    startRow,
    endRow: Math.max(endRow, startRow + MIN_EXTENT),
    startColumn,
    endColumn: Math.max(endColumn, startColumn + MIN_EXTENT),
  };
}

export function printTitle(currentPath: string | null | undefined): string {
  if (!currentPath) return 'Untitled';
  const name = currentPath.split(/[\\/]/).pop();
  return name || 'Untitled';
}

function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (ch) => `&#${ch.charCodeAt(0)};`);
}

// The table rows of `fromRow` up to (not including) `toRow` of the block, as markup.
export function printRowsHtml(values: PrintValues, block: PrintBlock, fromRow: number, toRow: number): string {
  const parts: string[] = [];
  for (let row = fromRow; row < toRow && row <= block.endRow; row++) {
    const columns = values.get(row);
    parts.push('<tr>');
    for (let column = block.startColumn; column <= block.endColumn; column++) {
      const value = columns?.get(column);
      parts.push(value === undefined ? '<td></td>' : `<td>${escapeHtml(displayText(value))}</td>`);
    }
    parts.push('</tr>');
  }
  return parts.join('');
}
