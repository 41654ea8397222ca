import { describe, expect, it } from 'vitest';
import { chartDataFromValues, describeChart, MAX_CHART_ROWS } from './chart-data';

describe('chartDataFromValues', () => {
  it.each([
    [
      'categories and one series',
      [['Jan', 3], ['Feb', 5]],
      { labels: ['Jan', 'Feb'], series: [{ name: 'Series 1', values: [3, 5] }], hasNumbers: true },
    ],
    [
      'a header row names the series',
      [['Month', 'North', 'South'], ['Jan', 1, 2], ['Feb', null, 4]],
      {
        labels: ['Jan', 'Feb'],
        series: [
          { name: 'North', values: [1, null] },
          { name: 'South', values: [2, 4] },
        ],
        hasNumbers: true,
      },
    ],
    [
      'numeric categories stay labels, text values are gaps',
      [[2024, 'n/a'], [2025, 7]],
      { labels: ['2024', '2025'], series: [{ name: 'Series 1', values: [null, 7] }], hasNumbers: true },
    ],
    [
      'a single column is its own series, numbered by row',
      [[4], [6]],
      { labels: ['1', '2'], series: [{ name: 'Series 1', values: [4, 6] }], hasNumbers: true },
    ],
    [
      'text only has no numbers',
      [['a', 'b'], ['c', 'd']],
      { labels: ['a', 'c'], series: [{ name: 'Series 1', values: [null, null] }], hasNumbers: false },
    ],
    ['nothing at all', [], { labels: [], series: [], hasNumbers: false }],
  ])('%s', (_name, values, expected) => {
    expect(chartDataFromValues(values as unknown[][])).toEqual(expected);
  });

  it('labels categories as the grid shows them: dates, not their serial numbers', () => {
    const values = [['Date', 'Sales'], [45306, 10], [45307, 20], [45308, 5]];
    const shown = [['Date'], ['2024-01-15'], ['2024-01-16'], ['']];
    const data = chartDataFromValues(values, shown);
    // A cell without a shown text (not yet laid out) falls back to its value.
    expect(data.labels).toEqual(['2024-01-15', '2024-01-16', '45308']);
    expect(data.series).toEqual([{ name: 'Sales', values: [10, 20, 5] }]);
    expect(describeChart('line', data)).toBe('line chart of Sales over 2024-01-15, 2024-01-16, 45308');
  });

  it('reads at most the row limit', () => {
    const values = Array.from({ length: MAX_CHART_ROWS + 50 }, (_, index) => [`r${index}`, index]);
    const data = chartDataFromValues(values);
    expect(data.labels).toHaveLength(MAX_CHART_ROWS);
    expect(data.series[0].values.at(-1)).toBe(MAX_CHART_ROWS - 1);
  });
});
