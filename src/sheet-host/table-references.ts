// Structured references in formula text (Sales[Units], Sales[[#Totals],[Units]], [@Units]) with a
// table or its columns renamed (a header cell typed over renames its column): the formulas that read
// them keep reading them. Text in quotes is left alone.

export interface ColumnRename {
  table: string;
  // The table's new name, when it is renamed too.
  to?: string;
  // Whether the formula's cell lies in the table, where a reference without the table's name is its.
  inside: boolean;
  columns: [from: string, to: string][];
}

const isNameChar = (c: string) => /[\p{L}\p{N}_.\\]/u.test(c);

// A column name as written inside brackets: ' escapes the next character.
const unescape = (text: string) => text.replace(/'(.)/gu, '$1');
const escape = (name: string) => name.replace(/(['[\]#@])/g, "'$1");

// The end (one past "]") of the bracket starting at `start`, or -1.
function bracketEnd(text: string, start: number): number {
  let depth = 0;
  for (let i = start; i < text.length; i += 1) {
    const c = text[i];
    if (c === "'") i += 1;
    else if (c === '[') depth += 1;
    else if (c === ']' && --depth === 0) return i + 1;
  }
  return -1;
}

// The "[...]" part with its columns renamed: each innermost bracket is one item, "@" marking this row.
function renameItems(bracket: string, columns: Map<string, string>): string {
  return bracket.replace(/\[(@?)((?:'.|[^[\]'])*)\]/gu, (whole, at: string, item: string) => {
    if (item.startsWith('#')) return whole;
    const to = columns.get(unescape(item).trim().toUpperCase());
    return to === undefined ? whole : `[${at}${escape(to)}]`;
  });
}

// `text` (with or without "=") with the table's renamed columns; the same text when none is read.
export function renameTableColumns(text: string, rename: ColumnRename): string {
  const columns = new Map(rename.columns.map(([from, to]) => [from.toUpperCase(), to]));
  const table = rename.table.toUpperCase();
  let out = '';
  let i = 0;
  while (i < text.length) {
    const c = text[i];
    if (c === '"') {
      let end = i + 1;
      while (end < text.length && !(text[end] === '"' && text[end + 1] !== '"')) end += text[end] === '"' ? 2 : 1;
      out += text.slice(i, end + 1);
      i = end + 1;
      continue;
    }
    if (c === "'") {
      // A quoted sheet name.
      let end = i + 1;
      while (end < text.length && !(text[end] === "'" && text[end + 1] !== "'")) end += text[end] === "'" ? 2 : 1;
      out += text.slice(i, end + 1);
      i = end + 1;
      continue;
    }
    if (isNameChar(c)) {
      let end = i;
      while (end < text.length && isNameChar(text[end])) end += 1;
      const name = text.slice(i, end);
      const close = text[end] === '[' ? bracketEnd(text, end) : -1;
      if (close > 0) {
        // This table's reference, or another's, copied as it is.
        out += name.toUpperCase() === table ? (rename.to ?? name) + renameItems(text.slice(end, close), columns) : text.slice(i, close);
        i = close;
        continue;
      }
      out += name;
      i = end;
      continue;
    }
    if (c === '[') {
      const close = bracketEnd(text, i);
      // Unnamed: the table around the cell, unless a workbook prefix ([1]Sheet1!A1) follows.
      if (close > 0 && !(close < text.length && isNameChar(text[close]))) {
        out += rename.inside ? renameItems(text.slice(i, close), columns) : text.slice(i, close);
        i = close;
        continue;
      }
    }
    out += c;
    i += 1;
  }
  return out;
}
