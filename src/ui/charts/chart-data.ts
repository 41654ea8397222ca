// A chart's data from the cells of its range: the first column names the categories, every further
// column is one series. A first row of text over numbers names the series.
export interface ChartSeries {
  name: string;
  values: (number | null)[];
}

export interface ChartData {
  labels: string[];
  series: ChartSeries[];
  // False when no cell of any series holds a number: the box then shows only its texts.
  hasNumbers: boolean;
}

// Bounds what one chart reads from the grid on every refresh.
export const MAX_CHART_ROWS = 1000;
export const MAX_CHART_SERIES = 24;

function numberOf(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
}

function labelOf(value: unknown): string {
  if (value === null || value === undefined) return '';
  if (typeof value === 'number' || typeof value === 'boolean' || typeof value === 'string') return String(value);
  return '';
}

function isHeaderRow(first: unknown[], rest: unknown[][], firstSeriesColumn: number): boolean {
  const cells = first.slice(firstSeriesColumn);
  if (cells.length === 0 || rest.length === 0) return false;
  // A number in the category column makes the row data, whatever stands beside it.
  if (firstSeriesColumn === 1 && numberOf(first[0]) !== null) return false;
  const allText = cells.every((cell) => typeof cell === 'string' && cell.trim() !== '' && numberOf(cell) === null);
  const numbersBelow = rest.some((row) => row.slice(firstSeriesColumn).some((cell) => numberOf(cell) !== null));
  return allText && numbersBelow;
}

// `shown` holds the cells' texts as the grid shows them (their number format applied): categories are
// labelled with those, so a column of dates reads as dates rather than as their serial numbers.
export function chartDataFromValues(values: unknown[][], shown?: unknown[][]): ChartData {
  const rows = values.slice(0, MAX_CHART_ROWS + 1).map((row) => (Array.isArray(row) ? row : []));
  const width = rows.reduce((most, row) => Math.max(most, row.length), 0);
  if (rows.length === 0 || width === 0) return { labels: [], series: [], hasNumbers: false };
  // A single column is its own series, numbered by row.
  const firstSeriesColumn = width === 1 ? 0 : 1;
  const header = isHeaderRow(rows[0], rows.slice(1), firstSeriesColumn);
  const first = header ? 1 : 0;
  const body = rows.slice(first, first + MAX_CHART_ROWS);
  const shownLabel = (index: number): string | null => {
    const row = shown?.[first + index];
    const text = Array.isArray(row) ? row[0] : undefined;
    return typeof text === 'string' && text !== '' ? text : null;
  };
  const labels = body.map((row, index) => (firstSeriesColumn === 0 ? String(index + 1) : (shownLabel(index) ?? labelOf(row[0]))));
  const series: ChartSeries[] = [];
  for (let column = firstSeriesColumn; column < width && series.length < MAX_CHART_SERIES; column += 1) {
    const named = header ? labelOf(rows[0][column]).trim() : '';
    series.push({
      name: named || `Series ${series.length + 1}`,
      values: body.map((row) => numberOf(row[column])),
    });
  }
  const hasNumbers = series.some((entry) => entry.values.some((value) => value !== null));
  return { labels, series, hasNumbers };
}

// What the drawn chart shows, for those who cannot see the canvas: its kind, series and categories.
export function describeChart(kind: string, data: ChartData): string {
  const series = data.series.map((entry) => entry.name).join(', ');
  const shown = data.labels.slice(0, 12).join(', ') + (data.labels.length > 12 ? ', ...' : '');
  return `${kind} chart${series ? ` of ${series}` : ''}${shown ? ` over ${shown}` : ''}`;
}
