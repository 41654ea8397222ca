// The workbook record as it travels between the component, the files and the engine. Every record
// stays open: the component and older files carry keys this program does not model, and they must
// survive a load and save unchanged.

export type BooleanNumber = 0 | 1;

export interface ColorRecord {
  rgb?: string;
  [key: string]: unknown;
}

export interface TextDecoration {
  s?: BooleanNumber;
  t?: string;
  [key: string]: unknown;
}

export interface BorderSide {
  s?: number;
  cl?: ColorRecord;
  [key: string]: unknown;
}

export interface StyleRecord {
  ff?: string;
  fs?: number;
  bl?: BooleanNumber;
  it?: BooleanNumber;
  ul?: TextDecoration;
  st?: TextDecoration;
  ol?: TextDecoration;
  cl?: ColorRecord;
  bg?: ColorRecord;
  ht?: number;
  vt?: number;
  tb?: number;
  n?: { pattern?: string; [key: string]: unknown };
  bd?: { t?: BorderSide; r?: BorderSide; b?: BorderSide; l?: BorderSide; [key: string]: unknown };
  [key: string]: unknown;
}

export interface CellRange {
  startRow: number;
  endRow: number;
  startColumn: number;
  endColumn: number;
  [key: string]: unknown;
}

export interface FreezeRecord {
  xSplit: number;
  ySplit: number;
  startRow: number;
  startColumn: number;
  [key: string]: unknown;
}

export interface RowRecord {
  h?: number;
  ah?: number;
  ia?: BooleanNumber;
  hd?: BooleanNumber;
  [key: string]: unknown;
}

export interface ColumnRecord {
  w?: number;
  hd?: BooleanNumber;
  [key: string]: unknown;
}

export interface TextRun {
  st: number;
  ed: number;
  ts?: StyleRecord;
  [key: string]: unknown;
}

export interface CustomRange {
  rangeType?: number;
  rangeId?: string;
  startIndex: number;
  endIndex: number;
  properties?: { url?: string; [key: string]: unknown };
  [key: string]: unknown;
}

export interface RichTextDocument {
  id?: string;
  body?: {
    dataStream: string;
    textRuns?: TextRun[];
    paragraphs?: { startIndex: number; paragraphStyle?: Record<string, unknown>; [key: string]: unknown }[];
    customRanges?: CustomRange[];
    [key: string]: unknown;
  };
  documentStyle?: Record<string, unknown>;
  [key: string]: unknown;
}

export interface XlsxRun {
  text: string;
  rPr?: string;
  [key: string]: unknown;
}

export interface CellRecord {
  v?: string | number | boolean | null;
  t?: number;
  s?: string | StyleRecord | null;
  f?: string;
  si?: string;
  p?: RichTextDocument;
  _xlsxRuns?: XlsxRun[];
  [key: string]: unknown;
}

export interface SheetSnapshot {
  id?: string;
  name?: string;
  tabColor?: string;
  hidden?: BooleanNumber | boolean;
  rowCount?: number;
  columnCount?: number;
  zoomRatio?: number;
  freeze?: FreezeRecord;
  scrollTop?: number;
  scrollLeft?: number;
  defaultColumnWidth?: number;
  defaultRowHeight?: number;
  mergeData?: CellRange[];
  cellData?: Record<string, Record<string, CellRecord>>;
  rowData?: Record<string, RowRecord>;
  columnData?: Record<string, ColumnRecord>;
  showGridlines?: BooleanNumber;
  rowHeader?: { width?: number; hidden?: BooleanNumber; [key: string]: unknown };
  columnHeader?: { height?: number; hidden?: BooleanNumber; [key: string]: unknown };
  rightToLeft?: BooleanNumber;
  [key: string]: unknown;
}

export interface ResourceEntry {
  name: string;
  data: string;
  [key: string]: unknown;
}

export interface WorkbookSnapshot {
  id?: string;
  name?: string;
  appVersion?: string;
  locale?: string;
  styles?: Record<string, StyleRecord>;
  sheetOrder?: string[];
  sheets?: Record<string, SheetSnapshot>;
  resources?: ResourceEntry[];
  [key: string]: unknown;
}
