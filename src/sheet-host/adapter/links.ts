// A file's links to the web as the component keeps them: the cell's text as a rich-text document whose
// whole text is one link range. Handed over inside the record: set one by one through the component's
// command, each link cost some ten milliseconds of the window's time (seconds for a sheet of them).
import type { CellRecord, CustomRange, RichTextDocument, SheetSnapshot } from '../../file/snapshot-types';

// The component's range type for a link, and its cell type for text.
const LINK_RANGE_TYPE = 0;
const TEXT_CELL_TYPE = 1;
const PARAGRAPH_END = '\r\n';

function isObject(value: unknown): value is Record<string, unknown> {
  return !!value && typeof value === 'object' && !Array.isArray(value);
}

function isIndex(value: unknown): value is number {
  return typeof value === 'number' && Number.isInteger(value) && value >= 0;
}

function linkRange(length: number, rangeId: string, url: string): CustomRange {
  return { startIndex: 0, endIndex: length - 1, rangeType: LINK_RANGE_TYPE, rangeId, properties: { url } };
}

function linkDocument(label: string, rangeId: string, url: string): RichTextDocument {
  return {
    id: rangeId,
    body: {
      dataStream: label + PARAGRAPH_END,
      textRuns: [],
      paragraphs: [{ startIndex: label.length }],
      customRanges: [linkRange(label.length, rangeId, url)],
    },
    documentStyle: {},
  } as RichTextDocument;
}

// Changes the sheet's cells in place. A cell's text becomes the link's text (its url when the cell is
// empty), as the component's own command does; rich text keeps its runs and the link covers it all.
// Formula cells keep their formula and show no link; links into the workbook stay in the sheet's list.
export function linksIntoCells(sheet: SheetSnapshot): void {
  const links = sheet.hyperlinks;
  if (!Array.isArray(links) || links.length === 0) return;
  const rows = isObject(sheet.cellData) ? sheet.cellData : (sheet.cellData = {});
  for (const link of links) {
    if (!isObject(link) || link.external !== true || typeof link.url !== 'string' || link.url === '') continue;
    if (!isIndex(link.row) || !isIndex(link.column)) continue;
    const cells = isObject(rows[link.row]) ? rows[link.row] : (rows[link.row] = {});
    const cell: CellRecord = isObject(cells[link.column]) ? cells[link.column] : (cells[link.column] = {});
    if ((typeof cell.f === 'string' && cell.f !== '') || (typeof cell.si === 'string' && cell.si !== '')) continue;
    const rangeId = `link-${link.row}-${link.column}`;
    const body = isObject(cell.p) ? (cell.p as { body?: unknown }).body : undefined;
    if (isObject(body) && typeof body.dataStream === 'string' && body.dataStream.length > PARAGRAPH_END.length) {
      const length = body.dataStream.endsWith(PARAGRAPH_END) ? body.dataStream.length - PARAGRAPH_END.length : body.dataStream.length;
      const ranges: unknown[] = Array.isArray(body.customRanges) ? body.customRanges : [];
      // A native file's cells already carry their links.
      const carried = ranges.some((range) => isObject(range) && isObject(range.properties) && range.properties.url === link.url);
      if (!carried) body.customRanges = [...ranges, linkRange(length, rangeId, link.url)];
      continue;
    }
    const label = cell.v === null || cell.v === undefined || cell.v === '' ? link.url : String(cell.v);
    cell.v = label;
    cell.t = TEXT_CELL_TYPE;
    cell.p = linkDocument(label, rangeId, link.url);
  }
}
