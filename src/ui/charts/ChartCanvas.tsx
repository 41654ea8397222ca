// One chart drawn inside its box, redrawn only when its kind, size or numbers change.
import { useEffect, useRef, useState } from 'react';
import type { ChartKind } from '../../sheet-host/drawing-bridge';
import { describeChart, type ChartData } from './chart-data';
import { chartConfiguration, loadChartLibrary, type ChartInstance } from './chart-library';

export interface ChartCanvasProps {
  kind: ChartKind;
  data: ChartData;
  width: number;
  height: number;
}

export function ChartCanvas({ kind, data, width, height }: ChartCanvasProps) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const chartRef = useRef<ChartInstance | null>(null);
  const [failed, setFailed] = useState(false);
  const dataKey = JSON.stringify(data);

  useEffect(() => {
    let cancelled = false;
    loadChartLibrary()
      .then((Chart) => {
        const canvas = canvasRef.current;
        if (cancelled || !canvas) return;
        chartRef.current?.destroy();
        chartRef.current = new Chart(canvas, chartConfiguration(kind, JSON.parse(dataKey) as ChartData));
        canvas.dataset.chartDrawn = 'true';
      })
      .catch((reason: unknown) => {
        if (cancelled) return;
        console.warn(`Tovals: the chart could not be drawn: ${String(reason)}`);
        setFailed(true);
      });
    return () => {
      cancelled = true;
    };
  }, [kind, dataKey, width, height]);

  useEffect(
    () => () => {
      chartRef.current?.destroy();
      chartRef.current = null;
    },
    [],
  );

  if (failed || width <= 0 || height <= 0) return null;
  return (
    <canvas
      ref={canvasRef}
      className="chart-placeholder__canvas"
      role="img"
      aria-label={describeChart(kind, data)}
      width={Math.round(width)}
      height={Math.round(height)}
      style={{ width: Math.round(width), height: Math.round(height) }}
    />
  );
}
