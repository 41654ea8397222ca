// The Name Manager without the component: the listed rows, their order, the editor's form and the
// checks a submitted form goes through.

export interface DefinedNameRow {
  source: 'workbook' | 'sheet';
  sheetName: string | null;
  name: string;
  formulaOrRefString: string;
  comment: string | null;
  hidden: boolean;
}

/** A registry entry as the component hands it out; `localSheetId` is a sheet id. */
export interface RegistryEntry {
  name?: unknown;
  formulaOrRefString?: unknown;
  comment?: unknown;
  hidden?: unknown;
  localSheetId?: unknown;
}

export interface SheetRef {
  id: string;
  name: string;
}

// The component marks workbook scope with this value (or leaves the scope out).
export const WORKBOOK_SCOPE_ID = 'AllDefaultWorkbook';
export const MAX_NAME_LENGTH = 255;

export function nameRows(entries: readonly RegistryEntry[], sheets: readonly SheetRef[]): DefinedNameRow[] {
  const rows: DefinedNameRow[] = [];
  for (const entry of entries) {
    if (typeof entry.name !== 'string' || entry.name === '') continue;
    if (typeof entry.formulaOrRefString !== 'string' || entry.formulaOrRefString === '') continue;
    const scopeId = typeof entry.localSheetId === 'string' ? entry.localSheetId : '';
    const workbookScope = scopeId === '' || scopeId === WORKBOOK_SCOPE_ID;
    rows.push({
      source: workbookScope ? 'workbook' : 'sheet',
      sheetName: workbookScope ? null : (sheets.find((sheet) => sheet.id === scopeId)?.name ?? null),
      name: entry.name,
      formulaOrRefString: entry.formulaOrRefString,
      comment: typeof entry.comment === 'string' && entry.comment !== '' ? entry.comment : null,
      hidden: entry.hidden === true,
    });
  }
  return rows;
}

// Workbook names first, then sheet names grouped by sheet; by name within a group.
export function sortNameRows(rows: readonly DefinedNameRow[]): DefinedNameRow[] {
  const compare = (a: string, b: string) => a.localeCompare(b);
  return [...rows].sort((a, b) => {
    if (a.source !== b.source) return a.source === 'workbook' ? -1 : 1;
    if (a.source === 'sheet') {
      const bySheet = compare(a.sheetName ?? '', b.sheetName ?? '');
      if (bySheet !== 0) return bySheet;
    }
    return compare(a.name, b.name);
  });
}

export function nameCountText(count: number): string {
  return count === 1 ? '1 name' : `${count} names`;
}

export function scopeLabel(row: DefinedNameRow): string {
  if (row.source === 'workbook') return 'Workbook';
  return row.sheetName ?? 'Sheet';
}

export interface NameForm {
  name: string;
  scope: 'workbook' | 'sheet';
  /** The chosen sheet's name, for sheet scope. */
  sheetName: string;
  refersTo: string;
  comment: string;
  hidden: boolean;
}

export function emptyNameForm(sheets: readonly SheetRef[]): NameForm {
  return { name: '', scope: 'workbook', sheetName: sheets[0]?.name ?? '', refersTo: '', comment: '', hidden: false };
}

export function formForRow(row: DefinedNameRow, sheets: readonly SheetRef[]): NameForm {
  return {
    name: row.name,
    scope: row.source,
    sheetName: row.sheetName ?? sheets[0]?.name ?? '',
    refersTo: row.formulaOrRefString,
    comment: row.comment ?? '',
    hidden: row.hidden,
  };
}

const NAME_FORM = /^[\p{L}_][\p{L}\p{N}_.\\]*$/u;
// A1 style up to the last column (XFD), with or without a row; R1C1 style, including its bare R and C.
const A1_REFERENCE = /^[A-Za-z]{1,3}\d+$/;
const R1C1_REFERENCE = /^(?:[Rr]\d*(?:[Cc]\d*)?|[Cc]\d*)$/;

function columnNumber(letters: string): number {
  let value = 0;
  for (const letter of letters.toUpperCase()) value = value * 26 + (letter.charCodeAt(0) - 64);
  return value;
}

export function looksLikeCellReference(name: string): boolean {
  if (R1C1_REFERENCE.test(name)) return true;
  if (!A1_REFERENCE.test(name)) return false;
  const letters = /^[A-Za-z]+/.exec(name)![0];
  return columnNumber(letters) <= 16384;
}

// Quotes, brackets and parentheses closed, and no operator left dangling at the end: what any
// reference or formula has. The component checks nothing here, and the file would carry the text.
export function looksLikeFormula(text: string): boolean {
  const body = text.startsWith('=') ? text.slice(1).trim() : text;
  if (body === '') return false;
  const closers: string[] = [];
  const pairs: Record<string, string> = { '(': ')', '{': '}', '[': ']' };
  for (let i = 0; i < body.length; i += 1) {
    const char = body[i];
    if (char === '"' || char === "'") {
      const end = body.indexOf(char, i + 1);
      if (end < 0) return false;
      i = end;
      // A doubled quote inside stays inside.
      while (body[i + 1] === char) {
        const next = body.indexOf(char, i + 2);
        if (next < 0) return false;
        i = next;
      }
    } else if (pairs[char]) {
      closers.push(pairs[char]);
    } else if (char === ')' || char === '}' || char === ']') {
      if (closers.pop() !== char) return false;
    }
  }
  if (closers.length > 0) return false;
  return !/[-+*/^&=<>,:!]$/.test(body);
}

export const NAME_MESSAGES = {
  nameRequired: 'Name is required.',
  refersToRequired: 'Refers To is required.',
  pickSheet: 'Pick a sheet scope.',
  nameForm: 'Name must start with a letter or underscore; only letters, digits, _, ., \\.',
  cellReference: 'Name cannot be a cell reference such as A1 or R1C1.',
  tooLong: `Name must be ${MAX_NAME_LENGTH} characters or fewer.`,
  notFormula: 'Refers To must be a reference or a formula, such as Sheet1!$A$1:$B$2 or =SUM(Sheet1!$A$1:$A$10).',
} as const;

export function sheetNotFound(sheetName: string): string {
  return `Sheet "${sheetName}" not found.`;
}

export interface CheckedName {
  name: string;
  refersTo: string;
  comment: string | null;
  hidden: boolean;
  /** The scoping sheet, or null for the workbook. */
  sheet: SheetRef | null;
}

// The five checks of the form in their order, then the ones a file needs (no cell reference as a
// name, the length limit, a refers-to that is a formula). Answers the error text or the entry.
export function checkNameForm(form: NameForm, sheets: readonly SheetRef[]): { error: string } | { entry: CheckedName } {
  const name = form.name.trim();
  const refersTo = form.refersTo.trim();
  if (name === '') return { error: NAME_MESSAGES.nameRequired };
  if (refersTo === '') return { error: NAME_MESSAGES.refersToRequired };
  if (form.scope === 'sheet' && form.sheetName === '') return { error: NAME_MESSAGES.pickSheet };
  if (!NAME_FORM.test(name)) return { error: NAME_MESSAGES.nameForm };
  const sheet = form.scope === 'sheet' ? (sheets.find((each) => each.name === form.sheetName) ?? null) : null;
  if (form.scope === 'sheet' && !sheet) return { error: sheetNotFound(form.sheetName) };
  if (looksLikeCellReference(name)) return { error: NAME_MESSAGES.cellReference };
  if (name.length > MAX_NAME_LENGTH) return { error: NAME_MESSAGES.tooLong };
  if (!looksLikeFormula(refersTo)) return { error: NAME_MESSAGES.notFormula };
  const comment = form.comment.trim();
  return { entry: { name, refersTo, comment: comment === '' ? null : comment, hidden: form.hidden, sheet } };
}

/**
 * The workbook's `definedNames` list as files carry it: no leading "=" on a formula, and sheet scope
 * as the 1-based position of the sheet in tab order.
 */
export function definedNameRecords(entries: readonly RegistryEntry[], sheetOrder: readonly string[]) {
  const records: { name: string; formulaOrRefString: string; comment?: string; hidden?: boolean; localSheetId?: number }[] = [];
  for (const entry of entries) {
    if (typeof entry.name !== 'string' || entry.name === '') continue;
    if (typeof entry.formulaOrRefString !== 'string' || entry.formulaOrRefString === '') continue;
    const formula = entry.formulaOrRefString.startsWith('=') ? entry.formulaOrRefString.slice(1).trim() : entry.formulaOrRefString;
    if (formula === '') continue;
    const record: (typeof records)[number] = { name: entry.name, formulaOrRefString: formula };
    if (typeof entry.comment === 'string' && entry.comment !== '') record.comment = entry.comment;
    if (entry.hidden === true) record.hidden = true;
    const position = typeof entry.localSheetId === 'string' ? sheetOrder.indexOf(entry.localSheetId) : -1;
    if (position >= 0) record.localSheetId = position + 1;
    records.push(record);
  }
  return records;
}
