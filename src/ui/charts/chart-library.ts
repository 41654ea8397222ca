// The chart library, loaded on the first chart so the window starts as fast as before. Only the
// three kinds the program draws are registered, so the rest of the library stays out of the bundle.
import type { Chart as ChartInstance, ChartConfiguration } from 'chart.js';
import type { ChartKind } from '../../sheet-host/drawing-bridge';
import type { ChartData } from './chart-data';

export type { ChartInstance };

type ChartConstructor = new (canvas: HTMLCanvasElement, config: ChartConfiguration) => ChartInstance;

let loading: Promise<ChartConstructor> | null = null;

export function loadChartLibrary(): Promise<ChartConstructor> {
  loading ??= import('./chart-kinds').then((library) => library.Chart as unknown as ChartConstructor);
  loading.catch(() => {
    loading = null;
  });
  return loading;
}

const PALETTE = ['#4472c4', '#ed7d31', '#a5a5a5', '#ffc000', '#5b9bd5', '#70ad47', '#264478', '#9e480e', '#636363', '#997300'];

export function paletteColor(index: number): string {
  return PALETTE[index % PALETTE.length];
}

// The overlay ignores the pointer, so the chart listens to no events and never animates.
export function chartConfiguration(kind: ChartKind, data: ChartData): ChartConfiguration {
  const pie = kind === 'pie';
  const series = pie ? data.series.slice(0, 1) : data.series;
  return {
    type: kind,
    data: {
      labels: data.labels,
      datasets: series.map((entry, index) => ({
        label: entry.name,
        data: entry.values,
        backgroundColor: pie ? data.labels.map((_, at) => paletteColor(at)) : paletteColor(index),
        borderColor: pie ? '#ffffff' : paletteColor(index),
        borderWidth: pie ? 1 : 2,
        pointRadius: kind === 'line' ? 2 : undefined,
        spanGaps: kind === 'line',
      })),
    },
    options: {
      animation: false,
      responsive: false,
      maintainAspectRatio: false,
      events: [],
      plugins: {
        legend: { display: pie || series.length > 1, position: pie ? 'right' : 'bottom', labels: { boxWidth: 10, font: { size: 10 } } },
        tooltip: { enabled: false },
      },
      scales: pie
        ? {}
        : {
            x: { ticks: { font: { size: 10 }, autoSkip: true, maxRotation: 0 } },
            y: { ticks: { font: { size: 10 } }, beginAtZero: true },
          },
    },
  } as ChartConfiguration;
}
