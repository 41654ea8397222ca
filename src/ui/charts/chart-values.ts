// The live values of a chart's range, read from the component.
import type { FUniver } from '@univerjs/presets';
import type { ChartPayload } from '../../sheet-host/drawing-bridge';
import { MAX_CHART_ROWS, MAX_CHART_SERIES } from './chart-data';

type FWorkbook = NonNullable<ReturnType<FUniver['getActiveWorkbook']>>;
type FWorksheet = ReturnType<FWorkbook['getActiveSheet']>;

function sheetFor(workbook: FWorkbook, sheetId: string, sheetName: string): FWorksheet | null {
  if (sheetName) return workbook.getSheetByName(sheetName) ?? null;
  return workbook.getSheetBySheetId(sheetId) ?? null;
}

export interface ChartCells {
  values: unknown[][];
  // The same cells as the grid shows them (number formats applied).
  shown: unknown[][];
}

// The part of the range that lies inside the sheet, at most the rows and series a chart draws; empty
// lists when nothing of it does.
export function readChartValues(facade: FUniver, sheetId: string, chart: ChartPayload): ChartCells {
  const none = { values: [], shown: [] };
  try {
    const workbook = facade.getActiveWorkbook();
    const sheet = workbook && sheetFor(workbook, sheetId, chart.sheetName);
    if (!sheet) return none;
    const { startRow, endRow, startColumn, endColumn } = chart.range;
    const lastRow = Math.min(endRow, startRow + MAX_CHART_ROWS, sheet.getMaxRows() - 1);
    const lastColumn = Math.min(endColumn, startColumn + MAX_CHART_SERIES, sheet.getMaxColumns() - 1);
    if (startRow < 0 || startColumn < 0 || lastRow < startRow || lastColumn < startColumn) return none;
    const range = sheet.getRange(startRow, startColumn, lastRow - startRow + 1, lastColumn - startColumn + 1);
    let shown: unknown[][] = [];
    try {
      // Only the category column is labelled with its texts.
      shown = sheet.getRange(startRow, startColumn, lastRow - startRow + 1, 1).getDisplayValues();
    } catch {
      shown = [];
    }
    return { values: range.getValues(), shown };
  } catch {
    return none;
  }
}
