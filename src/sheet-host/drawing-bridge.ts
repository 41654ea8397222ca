// The program's own map of pictures and charts beside the component. The component draws pictures
// but its saved record is not what the file writers read, and it has no charts at all: the bridge
// follows the component's picture commands, keeps the charts the user adds, and hands a copy of
// both to the save flow.

export interface AnchorPoint {
  column: number;
  columnOffset: number;
  row: number;
  rowOffset: number;
}

export interface SheetTransformRecord {
  from: AnchorPoint;
  to: AnchorPoint;
  flipY: boolean;
  flipX: boolean;
  angle: number;
  skewX: number;
  skewY: number;
}

export interface TransformRecord {
  left: number;
  top: number;
  width: number;
  height: number;
  flipY: boolean;
  flipX: boolean;
  angle: number;
  skewX: number;
  skewY: number;
}

export type ChartKind = 'bar' | 'line' | 'pie';

export interface CellRangeRecord {
  startRow: number;
  endRow: number;
  startColumn: number;
  endColumn: number;
}

export interface ChartPayload {
  chartType: ChartKind;
  title: string;
  range: CellRangeRecord;
  sheetName: string;
  [key: string]: unknown;
}

export interface SheetDrawingRecord {
  drawingId: string;
  drawingType: number;
  imageSourceType: string;
  source: string;
  unitId: string;
  subUnitId: string;
  column: number;
  columnOffset: number;
  row: number;
  rowOffset: number;
  width: number;
  height: number;
  sheetTransform: SheetTransformRecord;
  transform: TransformRecord;
  anchorType?: string;
  zIndex?: number;
  srcRect?: CropRecord;
  // The file keeps the picture's proportions when it is resized.
  lockAspectRatio?: boolean;
  chart?: ChartPayload;
  [key: string]: unknown;
}

export type TovalsDrawingsMap = Record<string, Record<string, SheetDrawingRecord[]>>;

export interface ChartAnchor {
  column: number;
  row: number;
  columnOffset: number;
  rowOffset: number;
  width: number;
  height: number;
}

export const DRAWINGS_CHANGED_EVENT = 'tovals:drawings-changed';

export const PICTURE_COMMANDS = {
  insert: 'sheet.command.insert-sheet-image',
  set: 'sheet.command.set-sheet-image',
  arrange: 'sheet.command.set-drawing-arrange',
  remove: 'sheet.command.remove-sheet-image',
} as const;

// Every change of a sheet's pictures, undo and redo included, ends in this mutation.
export const DRAWING_APPLY_MUTATION = 'sheet.mutation.set-drawing-apply';

export const DEFAULT_CHART_WIDTH = 400;
export const DEFAULT_CHART_HEIGHT = 260;

export interface TovalsDrawingBridge {
  serializeDrawings(): TovalsDrawingsMap;
  snapshot(): TovalsDrawingsMap;
  replayDrawings(map: TovalsDrawingsMap): void;
  clearDrawings(): void;
  addChart(payload: ChartPayload, anchor: ChartAnchor): string;
  // Puts a chart record in place of the one with its id (at `index` in the sheet's order when it is
  // new there), or removes that chart when `record` is null. Pictures are the component's: untouched.
  setChart(unitId: string, subUnitId: string, drawingId: string, record: SheetDrawingRecord | null, index?: number): void;
}

// --- the narrow view of the component the bridge needs --------------------------------------------

interface PictureHandle {
  getId(): string;
}

interface SheetView {
  getSheetId(): string;
  getColumnWidth?(column: number): number;
  getRowHeight?(row: number): number;
  getImages?(): PictureHandle[];
  getImageById?(id: string): PictureHandle | null;
  insertImages?(records: unknown[]): unknown;
  getDrawingLayout?(): { drawings: { drawingId: string }[] };
}

interface WorkbookView {
  getId(): string;
  getActiveSheet(): SheetView | null;
  getSheetBySheetId?(id: string): SheetView | null;
  getSheets?(): SheetView[];
}

interface CommandEvent {
  id: string;
  params?: unknown;
}

export interface DrawingFacade {
  getActiveWorkbook(): WorkbookView | null;
  addEvent?(event: unknown, listener: (event: CommandEvent) => void): { dispose(): void };
  Event?: { CommandExecuted: unknown };
}

// --- records ---------------------------------------------------------------------------------------

function isObject(value: unknown): value is Record<string, unknown> {
  return !!value && typeof value === 'object' && !Array.isArray(value);
}

function num(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

function flag(value: unknown): boolean {
  return typeof value === 'boolean' ? value : false;
}

function text(value: unknown, fallback: string): string {
  return typeof value === 'string' ? value : fallback;
}

function readPoint(value: unknown, fallback: AnchorPoint): AnchorPoint {
  const point = isObject(value) ? value : {};
  return {
    column: num(point.column, fallback.column),
    columnOffset: num(point.columnOffset, fallback.columnOffset),
    row: num(point.row, fallback.row),
    rowOffset: num(point.rowOffset, fallback.rowOffset),
  };
}

// The component's picture object as the bridge keeps it; null for an object it cannot place.
export function normalizePicture(value: unknown): SheetDrawingRecord | null {
  if (!isObject(value)) return null;
  const { drawingId, unitId, subUnitId } = value;
  if (typeof drawingId !== 'string' || drawingId === '') return null;
  if (typeof unitId !== 'string' || unitId === '') return null;
  if (typeof subUnitId !== 'string' || subUnitId === '') return null;
  const sheetTransform = isObject(value.sheetTransform) ? value.sheetTransform : {};
  const transform = isObject(value.transform) ? value.transform : {};
  const from = readPoint(sheetTransform.from, { column: 0, columnOffset: 0, row: 0, rowOffset: 0 });
  const to = readPoint(sheetTransform.to, { column: from.column + 2, columnOffset: 0, row: from.row + 2, rowOffset: 0 });
  const width = num(transform.width, 100);
  const height = num(transform.height, 100);
  const record: SheetDrawingRecord = {
    drawingId,
    drawingType: num(value.drawingType, 0),
    imageSourceType: text(value.imageSourceType, 'BASE64'),
    source: text(value.source, ''),
    unitId,
    subUnitId,
    column: from.column,
    columnOffset: from.columnOffset,
    row: from.row,
    rowOffset: from.rowOffset,
    width,
    height,
    sheetTransform: {
      from,
      to,
      flipY: flag(sheetTransform.flipY),
      flipX: flag(sheetTransform.flipX),
      angle: num(sheetTransform.angle, 0),
      skewX: num(sheetTransform.skewX, 0),
      skewY: num(sheetTransform.skewY, 0),
    },
    transform: {
      left: num(transform.left, 0),
      top: num(transform.top, 0),
      width,
      height,
      flipY: flag(transform.flipY),
      flipX: flag(transform.flipX),
      angle: num(transform.angle, 0),
      skewX: num(transform.skewX, 0),
      skewY: num(transform.skewY, 0),
    },
  };
  if (typeof value.anchorType === 'string') record.anchorType = value.anchorType;
  if (typeof value.zIndex === 'number') record.zIndex = value.zIndex;
  const crop = readCrop(value.srcRect);
  if (crop) record.srcRect = crop;
  if (value.lockAspectRatio === true) record.lockAspectRatio = true;
  return record;
}

export interface CropRecord {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

// A picture's crop: what is cut off each side, in pixels of its drawn box; null for none.
function readCrop(value: unknown): CropRecord | null {
  if (!isObject(value)) return null;
  const crop = { left: num(value.left, 0), top: num(value.top, 0), right: num(value.right, 0), bottom: num(value.bottom, 0) };
  return Object.values(crop).some((side) => side !== 0) ? crop : null;
}

export function isChartRecord(record: unknown): record is SheetDrawingRecord & { chart: ChartPayload } {
  return isObject(record) && isObject(record.chart);
}

export function putRecord(map: TovalsDrawingsMap, record: SheetDrawingRecord): void {
  const sheets = (map[record.unitId] ??= {});
  const list = (sheets[record.subUnitId] ??= []);
  const at = list.findIndex((entry) => entry.drawingId === record.drawingId);
  if (at >= 0) list[at] = record;
  else list.push(record);
}

export function removeRecord(map: TovalsDrawingsMap, unitId: string, subUnitId: string, drawingId: string): void {
  const list = map[unitId]?.[subUnitId];
  if (!list) return;
  const at = list.findIndex((entry) => entry.drawingId === drawingId);
  if (at >= 0) list.splice(at, 1);
}

// The component's pictures in its order first; whatever else the sheet held (its charts) keeps its
// place behind them.
export function rebuildSheetList(previous: SheetDrawingRecord[], ordered: SheetDrawingRecord[]): SheetDrawingRecord[] {
  const ids = new Set(ordered.map((record) => record.drawingId));
  return [...ordered, ...previous.filter((record) => !ids.has(record.drawingId))];
}

export function chartAnchorEnd(anchor: ChartAnchor): AnchorPoint {
  return {
    column: anchor.column + Math.floor(anchor.width / 100),
    columnOffset: anchor.columnOffset,
    row: anchor.row + Math.floor(anchor.height / 20),
    rowOffset: anchor.rowOffset,
  };
}

function randomId(length: number): string {
  let id = '';
  while (id.length < length) id += Math.random().toString(36).slice(2);
  return id.slice(0, length);
}

export function chartRecord(
  unitId: string,
  subUnitId: string,
  payload: ChartPayload,
  anchor: ChartAnchor,
  drawingId = `chart-${randomId(8)}`,
): SheetDrawingRecord {
  const from = { column: anchor.column, columnOffset: anchor.columnOffset, row: anchor.row, rowOffset: anchor.rowOffset };
  const still = { flipY: false, flipX: false, angle: 0, skewX: 0, skewY: 0 };
  return {
    drawingId,
    drawingType: 1,
    imageSourceType: 'BASE64',
    source: '',
    unitId,
    subUnitId,
    ...from,
    width: anchor.width,
    height: anchor.height,
    sheetTransform: { from, to: chartAnchorEnd(anchor), ...still },
    transform: { left: 0, top: 0, width: anchor.width, height: anchor.height, ...still },
    chart: structuredClone(payload),
  };
}

export interface GridMeasure {
  columnLeft(column: number): number;
  rowTop(row: number): number;
  columnWidth(column: number): number;
  rowHeight(row: number): number;
}

const MAX_COLUMNS = 16384;
const MAX_ROWS = 1048576;

// The cell and offset `extent` pixels on from a start along columns or rows; hidden ones take none.
function walk(index: number, offset: number, extent: number, size: (index: number) => number, limit: number) {
  let remaining = offset + Math.max(0, extent);
  while (index < limit - 1) {
    const step = size(index);
    if (remaining < step || (step <= 0 && remaining <= 0)) break;
    remaining -= Math.max(0, step);
    index += 1;
  }
  return { index, offset: remaining };
}

// Where a box of the picture's size ends on this grid's cells. The component lays a picture out
// from its anchor whenever the workbook is opened again, so an end cell taken from a file whose
// columns had other widths would stretch it (200 px over three 64-px columns and 8 px becomes 272 px
// over 88-px ones).
export function pictureEndOnGrid(from: AnchorPoint, width: number, height: number, measure: GridMeasure): AnchorPoint {
  const column = walk(from.column, from.columnOffset, width, measure.columnWidth, MAX_COLUMNS);
  const row = walk(from.row, from.rowOffset, height, measure.rowHeight, MAX_ROWS);
  return { column: column.index, columnOffset: column.offset, row: row.index, rowOffset: row.offset };
}

// A stored picture as the component's insertion takes it: its anchor read as leniently as the file
// allows (the Word reader writes a reduced shape), and the screen position worked out from the
// anchor, because the component draws an inserted picture where its transform says. Its end cell is
// worked out again on this grid so that the anchor and the size agree.
export function pictureForInsertion(
  stored: Record<string, unknown>,
  unitId: string,
  subUnitId: string,
  measure: GridMeasure,
): Record<string, unknown> | null {
  if (typeof stored.drawingId !== 'string' || stored.drawingId === '') return null;
  const sheetTransform = isObject(stored.sheetTransform) ? stored.sheetTransform : {};
  const transform = isObject(stored.transform) ? stored.transform : {};
  const reduced = isObject(transform.sheetTransform) ? transform.sheetTransform : {};
  const from = readPoint(sheetTransform.from, {
    column: Math.max(0, num(stored.column, 0)),
    columnOffset: num(stored.columnOffset, 0),
    row: Math.max(0, num(stored.row, 0)),
    rowOffset: num(stored.rowOffset, 0),
  });
  const width = positive(transform.width) ?? positive(stored.width) ?? positive(reduced.width) ?? 100;
  const height = positive(transform.height) ?? positive(stored.height) ?? positive(reduced.height) ?? 100;
  const left = measure.columnLeft(from.column) + from.columnOffset;
  const top = measure.rowTop(from.row) + from.rowOffset;
  const copy: Record<string, unknown> = structuredClone(stored);
  delete copy.anchorType;
  delete copy.zIndex;
  delete copy.chart;
  const to = pictureEndOnGrid(from, width, height, measure);
  delete copy.axisAlignSheetTransform;
  return {
    ...copy,
    drawingType: 0,
    imageSourceType: text(stored.imageSourceType, 'BASE64'),
    source: text(stored.source, ''),
    unitId,
    subUnitId,
    sheetTransform: {
      flipY: flag(sheetTransform.flipY),
      flipX: flag(sheetTransform.flipX),
      angle: num(sheetTransform.angle, 0),
      skewX: num(sheetTransform.skewX, 0),
      skewY: num(sheetTransform.skewY, 0),
      from,
      to,
    },
    transform: {
      flipY: flag(transform.flipY),
      flipX: flag(transform.flipX),
      angle: num(transform.angle, 0),
      skewX: num(transform.skewX, 0),
      skewY: num(transform.skewY, 0),
      left,
      top,
      width,
      height,
    },
  };
}

function positive(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : null;
}

// Formats a browser draws, told by their first bytes: PNG, JPEG, GIF, BMP, WebP, ICO and SVG text.
const DRAWABLE_SIGNATURES: ((bytes: string) => boolean)[] = [
  (b) => b.startsWith('\x89PNG'),
  (b) => b.startsWith('\xff\xd8\xff'),
  (b) => b.startsWith('GIF8'),
  (b) => b.startsWith('BM'),
  (b) => b.startsWith('RIFF') && b.slice(8, 12) === 'WEBP',
  (b) => b.startsWith('\x00\x00\x01\x00'),
  (b) => /^\s*(<\?xml|<svg|<!--)/i.test(b),
];

export function drawableSource(source: unknown): boolean {
  if (typeof source !== 'string' || source === '') return false;
  if (!/^data:/i.test(source)) return true;
  const comma = source.indexOf(',');
  if (comma < 0) return false;
  const base64 = /;base64$/i.test(source.slice(0, comma));
  let head: string;
  try {
    const data = source.slice(comma + 1, comma + 1 + 64);
    head = base64 ? atob(data.slice(0, data.length - (data.length % 4))) : decodeURIComponent(data);
  } catch {
    return false;
  }
  return DRAWABLE_SIGNATURES.some((matches) => matches(head));
}

// --- the live bridge -------------------------------------------------------------------------------

function warn(message: string, reason?: unknown): void {
  if (reason === undefined) console.warn(message);
  else console.warn(message, reason);
}

function announce(): void {
  if (typeof window !== 'undefined') window.dispatchEvent(new Event(DRAWINGS_CHANGED_EVENT));
}

function sheetById(workbook: WorkbookView, sheetId: string): SheetView | null {
  try {
    if (workbook.getSheetBySheetId) return workbook.getSheetBySheetId(sheetId) ?? null;
    return workbook.getSheets?.().find((sheet) => sheet.getSheetId() === sheetId) ?? null;
  } catch {
    return null;
  }
}

// The component's full picture record behind its facade object.
function pictureRecordOf(handle: PictureHandle): unknown {
  return (handle as unknown as { _image?: unknown })._image;
}

// The sheet's pictures in the component's drawing order, or null when it cannot say.
function orderedPictures(sheet: SheetView): SheetDrawingRecord[] | null {
  if (!sheet.getImages) return null;
  const images = sheet.getImages();
  let order: string[] = [];
  try {
    order = sheet.getDrawingLayout?.().drawings.map((drawing) => drawing.drawingId) ?? [];
  } catch {
    order = [];
  }
  const rank = new Map(order.map((id, index) => [id, index]));
  const records = images
    .map((image) => normalizePicture(pictureRecordOf(image)))
    .filter((record): record is SheetDrawingRecord => record !== null);
  return records
    .map((record, index) => ({ record, index }))
    .sort((a, b) => (rank.get(a.record.drawingId) ?? order.length + a.index) - (rank.get(b.record.drawingId) ?? order.length + b.index))
    .map((entry) => entry.record);
}

function measureOf(sheet: SheetView): GridMeasure {
  const columnWidth = (column: number) => num(safe(() => sheet.getColumnWidth?.(column)), 100);
  const rowHeight = (row: number) => num(safe(() => sheet.getRowHeight?.(row)), 20);
  return {
    columnWidth,
    rowHeight,
    columnLeft(column: number) {
      let sum = 0;
      for (let index = 0; index < column; index += 1) sum += columnWidth(index);
      return sum;
    },
    rowTop(row: number) {
      let sum = 0;
      for (let index = 0; index < row; index += 1) sum += rowHeight(index);
      return sum;
    },
  };
}

function safe<T>(read: () => T): T | undefined {
  try {
    return read();
  } catch {
    return undefined;
  }
}

export function createDrawingBridge(facade: DrawingFacade): TovalsDrawingBridge {
  let live: TovalsDrawingsMap = {};

  // A move or resize hands over only what changed: the whole picture is the component's current
  // record, or the change laid over what the bridge held.
  function completePicture(value: unknown): unknown {
    if (!isObject(value)) return value;
    const { unitId, subUnitId, drawingId } = value;
    if (typeof unitId !== 'string' || typeof subUnitId !== 'string' || typeof drawingId !== 'string') return value;
    const workbook = safe(() => facade.getActiveWorkbook());
    const sheet = workbook && safe(() => workbook.getId()) === unitId ? sheetById(workbook, subUnitId) : null;
    const current = sheet ? safe(() => sheet.getImageById?.(drawingId)) : null;
    const known = current ? pictureRecordOf(current) : null;
    if (isObject(known)) return known;
    const previous = live[unitId]?.[subUnitId]?.find((record) => record.drawingId === drawingId);
    return previous ? { ...previous, ...value } : value;
  }

  function putPictures(drawings: unknown): void {
    if (!Array.isArray(drawings)) return;
    for (const value of drawings) {
      const record = normalizePicture(completePicture(value));
      if (record) putRecord(live, record);
    }
  }

  function removePictures(drawings: unknown): void {
    if (!Array.isArray(drawings)) return;
    for (const value of drawings) {
      if (!isObject(value)) continue;
      const { unitId, subUnitId, drawingId } = value;
      if (typeof unitId === 'string' && typeof subUnitId === 'string' && typeof drawingId === 'string') {
        removeRecord(live, unitId, subUnitId, drawingId);
      }
    }
  }

  // Keeps every record that is not one of the component's pictures (charts, and pictures it never
  // took) and takes the pictures from the component.
  function resyncSheet(unitId: unknown, subUnitId: unknown, dropMissingPictures: boolean): void {
    if (typeof unitId !== 'string' || typeof subUnitId !== 'string') return;
    const workbook = safe(() => facade.getActiveWorkbook());
    if (!workbook || safe(() => workbook.getId()) !== unitId) return;
    const sheet = sheetById(workbook, subUnitId);
    if (!sheet) return;
    let ordered: SheetDrawingRecord[] | null;
    try {
      ordered = orderedPictures(sheet);
    } catch (error) {
      warn('Tovals: drawing bridge resyncAfterArrange getImages failed', error);
      return;
    }
    if (!ordered) return;
    const previous = live[unitId]?.[subUnitId] ?? [];
    const kept = dropMissingPictures ? previous.filter(isChartRecord) : previous;
    const list = rebuildSheetList(kept, ordered);
    if (list.length === 0 && !live[unitId]?.[subUnitId]) return;
    (live[unitId] ??= {})[subUnitId] = list;
  }

  function onCommand(event: CommandEvent): void {
    const params = event?.params;
    if (!isObject(params)) return;
    switch (event.id) {
      case PICTURE_COMMANDS.insert:
      case PICTURE_COMMANDS.set:
        putPictures(params.drawings);
        break;
      case PICTURE_COMMANDS.arrange:
        resyncSheet(params.unitId, params.subUnitId, false);
        break;
      case PICTURE_COMMANDS.remove:
        removePictures(params.drawings);
        break;
      case DRAWING_APPLY_MUTATION:
        // Undo, redo and the component's other picture commands (keyboard moves, flips, placement)
        // change pictures without the four commands above.
        resyncSheet(params.unitId, params.subUnitId, true);
        break;
      default:
        return;
    }
    announce();
  }

  try {
    if (!facade.addEvent || !facade.Event) throw new Error('the component offers no command events');
    facade.addEvent(facade.Event.CommandExecuted, (event) => {
      try {
        onCommand(event);
      } catch (error) {
        warn('Tovals: drawing bridge could not follow a picture command', error);
      }
    });
  } catch (error) {
    warn('Tovals: drawing bridge addEvent subscribe failed', error);
  }

  function replaySheet(workbook: WorkbookView, unitId: string, sheetId: string, records: unknown[]): void {
    const sheet = sheetById(workbook, sheetId);
    if (!sheet || !sheet.insertImages) return;
    const pictures: Record<string, unknown>[] = [];
    const measure = measureOf(sheet);
    for (const value of records) {
      if (!isObject(value)) continue;
      if (isChartRecord(value)) {
        const chart = normalizeChart(value, unitId, sheetId);
        if (chart) putRecord(live, chart);
        continue;
      }
      // A picture the component restored from its own record of the sheet is taken from there.
      const known = typeof value.drawingId === 'string' ? safe(() => sheet.getImageById?.(value.drawingId as string)) : null;
      if (known) {
        const record = normalizePicture(pictureRecordOf(known));
        if (record) putRecord(live, record);
        continue;
      }
      // The grid cannot draw bytes the browser does not take for a picture (a broken image stops
      // its drawing); such a record is kept for the file but not shown.
      if (!drawableSource(value.source)) {
        const kept = normalizePicture({ ...value, unitId, subUnitId: sheetId });
        if (kept) putRecord(live, kept);
        continue;
      }
      const picture = pictureForInsertion(value, unitId, sheetId, measure);
      if (picture) pictures.push(picture);
    }
    if (pictures.length === 0) return;
    try {
      sheet.insertImages(pictures);
    } catch (error) {
      warn('Tovals: replayDrawings insertImages failed', error);
    }
  }

  return {
    serializeDrawings: () => withoutEmptyLists(live),
    snapshot: () => structuredClone(live),
    replayDrawings(map) {
      try {
        const workbook = facade.getActiveWorkbook();
        if (!workbook || !isObject(map)) return;
        for (const [unitId, sheets] of Object.entries(map)) {
          if (!isObject(sheets)) continue;
          for (const [sheetId, records] of Object.entries(sheets)) {
            if (!Array.isArray(records) || records.length === 0) continue;
            replaySheet(workbook, unitId, sheetId, records);
          }
        }
      } catch (error) {
        warn('Tovals: drawings could not be replayed', error);
      }
      announce();
    },
    clearDrawings() {
      live = {};
      announce();
    },
    setChart(unitId, subUnitId, drawingId, record, index) {
      const list = live[unitId]?.[subUnitId] ?? [];
      const at = list.findIndex((entry) => entry.drawingId === drawingId);
      if (at >= 0 && !isChartRecord(list[at])) return;
      const next = list.filter((entry) => entry.drawingId !== drawingId);
      if (record && isChartRecord(record)) {
        const place = at >= 0 ? at : Math.min(Math.max(0, index ?? next.length), next.length);
        next.splice(place, 0, structuredClone({ ...record, unitId, subUnitId, drawingId }));
      }
      (live[unitId] ??= {})[subUnitId] = next;
      announce();
    },
    addChart(payload, anchor) {
      const workbook = safe(() => facade.getActiveWorkbook());
      const unitId = safe(() => workbook?.getId()) ?? 'workbook';
      const sheetId = safe(() => workbook?.getActiveSheet()?.getSheetId());
      if (!sheetId) return '';
      const record = chartRecord(unitId, sheetId, payload, anchor);
      putRecord(live, record);
      announce();
      return record.drawingId;
    },
  };
}

// A stored chart with its numbers checked; the payload's range must be four numbers.
export function normalizeChart(value: Record<string, unknown>, unitId: string, subUnitId: string): SheetDrawingRecord | null {
  const base = normalizePicture({ ...value, unitId, subUnitId });
  const chart = isObject(value.chart) ? value.chart : null;
  if (!base || !chart) return null;
  const range = isObject(chart.range) ? chart.range : {};
  const startRow = num(range.startRow, NaN);
  const endRow = num(range.endRow, NaN);
  const startColumn = num(range.startColumn, NaN);
  const endColumn = num(range.endColumn, NaN);
  const kind = chart.chartType === 'line' || chart.chartType === 'pie' ? chart.chartType : 'bar';
  const payload: ChartPayload = {
    ...structuredClone(chart),
    chartType: kind,
    title: text(chart.title, ''),
    sheetName: text(chart.sheetName, ''),
    range: [startRow, endRow, startColumn, endColumn].every(Number.isFinite)
      ? { startRow, endRow, startColumn, endColumn }
      : { startRow: 0, endRow: 0, startColumn: 0, endColumn: 0 },
  };
  const width = num(value.width, base.width);
  const height = num(value.height, base.height);
  const column = num(value.column, base.column);
  const row = num(value.row, base.row);
  return {
    ...structuredClone(value),
    ...base,
    drawingType: 1,
    column,
    row,
    columnOffset: num(value.columnOffset, base.columnOffset),
    rowOffset: num(value.rowOffset, base.rowOffset),
    width,
    height,
    chart: payload,
  };
}

// Sheets whose last picture went leave no empty list behind in the saved file.
export function withoutEmptyLists(map: TovalsDrawingsMap): TovalsDrawingsMap {
  const result: TovalsDrawingsMap = {};
  for (const [unitId, sheets] of Object.entries(map)) {
    for (const [sheetId, list] of Object.entries(sheets)) {
      if (list.length > 0) (result[unitId] ??= {})[sheetId] = structuredClone(list);
    }
  }
  return result;
}

// One bridge per facade, ending with it.
const bridges = new WeakMap<object, TovalsDrawingBridge>();

export function getOrCreateDrawingBridge(facade: object): TovalsDrawingBridge {
  let bridge = bridges.get(facade);
  if (!bridge) {
    bridge = createDrawingBridge(facade as DrawingFacade);
    bridges.set(facade, bridge);
  }
  return bridge;
}

// The document operation behind Insert > Chart: a chart of the default size at the given cell.
export function addChart(
  facade: object | null | undefined,
  options: { chartType: ChartKind; title: string; range: CellRangeRecord; column: number; row: number },
): string {
  try {
    if (!facade) throw new Error('no spreadsheet');
    const id = getOrCreateDrawingBridge(facade).addChart(
      { chartType: options.chartType, title: options.title, range: options.range, sheetName: '' },
      {
        column: options.column,
        row: options.row,
        columnOffset: 0,
        rowOffset: 0,
        width: DEFAULT_CHART_WIDTH,
        height: DEFAULT_CHART_HEIGHT,
      },
    );
    if (!id) throw new Error('no active sheet');
    return id;
  } catch (error) {
    warn('Tovals: the chart could not be added', error);
    return '';
  }
}
