// The charts of the active sheet, each a box over its anchor cells with the chart drawn from the
// live values of its range. A click selects a chart; dragging it moves it, dragging its corner resizes
// it, and Delete or its right-click menu removes it, each one step of the undo history. Pictures are
// the component's own.
import type { FUniver, Univer } from '@univerjs/presets';
import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent, type WheelEvent as ReactWheelEvent } from 'react';
import { createPortal } from 'react-dom';
import { chartEditsFor } from '../../sheet-host/chart-edits';
import { cellScreenFor, type ScreenRect } from '../../sheet-host/cell-screen';
import { DRAWINGS_CHANGED_EVENT, getOrCreateDrawingBridge, type SheetDrawingRecord } from '../../sheet-host/drawing-bridge';
import { ChartCanvas } from '../charts/ChartCanvas';
import { chartDataFromValues, type ChartData } from '../charts/chart-data';
import { readChartValues, type ChartCells } from '../charts/chart-values';

function chartDataOf(cells: ChartCells): ChartData {
  return chartDataFromValues(cells.values, cells.shown);
}
import { CHART_ID_ATTRIBUTE, CHART_MENU_REQUEST, type ChartMenuRequest } from '../context/right-click';
import { keepFocus, MenuEntries } from '../menu/MenuEntries';
import { setSelectedChartDeletion } from './chart-keys';
import { chartSourceLine, chartTypeLine, editedChart, placeCharts, type CellSizes, type PlacedChart } from './drawing-placement';
import './DrawingOverlay.css';

export const OVERLAY_REFRESH_MS = 500;

export interface DrawingOverlayProps {
  facade: FUniver | null;
  univer: Univer | null;
  host: HTMLElement | null;
}

// A press that moves less than this is a click: it selects and leaves the chart where it is.
const DRAG_THRESHOLD_PX = 3;

interface Gesture {
  kind: 'move' | 'resize';
  drawingId: string;
  startX: number;
  startY: number;
  dx: number;
  dy: number;
}

interface ShownChart extends PlacedChart {
  data: ChartData;
}

interface OverlayView {
  grid: ScreenRect;
  sheetName: string;
  charts: ShownChart[];
}

function readView(facade: FUniver): OverlayView | null {
  const workbook = facade.getActiveWorkbook();
  const screen = cellScreenFor(facade);
  const sheetId = screen.activeSheetId();
  const grid = screen.gridArea();
  if (!workbook || !sheetId || !grid) return null;
  const placed = placeCharts(getOrCreateDrawingBridge(facade).snapshot(), workbook.getId(), sheetId, screen);
  if (placed.length === 0) return null;
  const charts = placed.map((chart) => ({ ...chart, data: chartDataOf(readChartValues(facade, sheetId, chart.chart)) }));
  return { grid, sheetName: workbook.getActiveSheet()?.getSheetName() ?? '', charts };
}

function sameView(a: OverlayView | null, b: OverlayView | null): boolean {
  return JSON.stringify(a) === JSON.stringify(b);
}

// The wheel over a chart scrolls the grid beneath it, as over a picture: the event goes on to the
// grid's canvas at the same point.
function passWheelToGrid(event: ReactWheelEvent<HTMLElement>): void {
  const under = document.elementsFromPoint(event.clientX, event.clientY);
  const canvas = under.find((element) => element.tagName === 'CANVAS' && element.closest('#spreadsheet-host') && !element.closest('[data-chart-id]'));
  if (!canvas) return;
  const native = event.nativeEvent;
  canvas.dispatchEvent(
    new WheelEvent('wheel', {
      deltaX: native.deltaX,
      deltaY: native.deltaY,
      deltaZ: native.deltaZ,
      deltaMode: native.deltaMode,
      clientX: native.clientX,
      clientY: native.clientY,
      screenX: native.screenX,
      screenY: native.screenY,
      ctrlKey: native.ctrlKey,
      shiftKey: native.shiftKey,
      altKey: native.altKey,
      metaKey: native.metaKey,
      bubbles: true,
      cancelable: true,
    }),
  );
}

function sheetSizes(facade: FUniver): CellSizes {
  const sheet = facade.getActiveWorkbook()?.getActiveSheet();
  return {
    columnWidth: (column) => sheet?.getColumnWidth(column) ?? 0,
    rowHeight: (row) => sheet?.getRowHeight(row) ?? 0,
  };
}

function chartRecordOf(facade: FUniver, drawingId: string): SheetDrawingRecord | null {
  const workbook = facade.getActiveWorkbook();
  const sheetId = workbook?.getActiveSheet()?.getSheetId();
  if (!workbook || !sheetId) return null;
  const list = getOrCreateDrawingBridge(facade).snapshot()[workbook.getId()]?.[sheetId] ?? [];
  return list.find((record) => record.drawingId === drawingId && record.chart) ?? null;
}

export function DrawingOverlay({ facade, univer, host }: DrawingOverlayProps) {
  const [view, setView] = useState<OverlayView | null>(null);
  const [selected, setSelected] = useState<string | null>(null);
  const [gesture, setGesture] = useState<Gesture | null>(null);
  const [menu, setMenu] = useState<ChartMenuRequest | null>(null);
  const gestureRef = useRef<Gesture | null>(null);
  gestureRef.current = gesture;

  useEffect(() => {
    if (!facade) return;
    const refresh = () => {
      let next: OverlayView | null = null;
      try {
        next = readView(facade);
      } catch (reason) {
        console.warn(`Tovals: the charts could not be placed: ${String(reason)}`);
      }
      setView((shown) => (sameView(shown, next) ? shown : next));
    };
    refresh();
    const timer = window.setInterval(refresh, OVERLAY_REFRESH_MS);
    window.addEventListener('resize', refresh);
    window.addEventListener(DRAWINGS_CHANGED_EVENT, refresh);
    // Scroll, zoom, freeze, sheet switches and cell edits, at most once a frame.
    const unsubscribe = cellScreenFor(facade).subscribe(refresh);
    return () => {
      window.clearInterval(timer);
      window.removeEventListener('resize', refresh);
      window.removeEventListener(DRAWINGS_CHANGED_EVENT, refresh);
      unsubscribe();
    };
  }, [facade]);

  // A chart deleted, undone away or on another sheet is no longer selected.
  const shownIds = view?.charts.map((chart) => chart.drawingId) ?? [];
  useEffect(() => {
    if (selected && !shownIds.includes(selected)) setSelected(null);
    if (menu && !shownIds.includes(menu.chartId)) setMenu(null);
  });

  const apply = (drawingId: string, change: ((record: SheetDrawingRecord) => SheetDrawingRecord | null) | null) => {
    if (!facade || !univer) return;
    try {
      const before = chartRecordOf(facade, drawingId);
      if (!before) return;
      chartEditsFor(univer, facade).change(before, change ? change(before) : null);
    } catch (reason) {
      console.warn(`Tovals: the chart could not be changed: ${String(reason)}`);
    }
  };
  const applyRef = useRef(apply);
  applyRef.current = apply;

  // A press anywhere but on a chart or its menu lets go of the selection; Delete removes the selected chart.
  useEffect(() => {
    if (!selected) return;
    const onPress = (event: Event) => {
      const target = event.target instanceof Element ? event.target : null;
      if (target?.closest(`[${CHART_ID_ATTRIBUTE}], .tovals-chart-menu`)) return;
      setSelected(null);
    };
    setSelectedChartDeletion(() => {
      applyRef.current(selected, null);
      setSelected(null);
    });
    window.addEventListener('pointerdown', onPress, true);
    return () => {
      setSelectedChartDeletion(null);
      window.removeEventListener('pointerdown', onPress, true);
    };
  }, [selected]);

  useEffect(() => {
    const onRequest = (event: Event) => {
      const detail = (event as CustomEvent<ChartMenuRequest>).detail;
      if (!detail || typeof detail.chartId !== 'string') return;
      setSelected(detail.chartId);
      setMenu(detail);
    };
    window.addEventListener(CHART_MENU_REQUEST, onRequest);
    return () => window.removeEventListener(CHART_MENU_REQUEST, onRequest);
  }, []);

  useEffect(() => {
    if (!menu) return;
    const onPress = (event: Event) => {
      if (event.target instanceof Element && event.target.closest('.tovals-chart-menu')) return;
      setMenu(null);
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      event.stopPropagation();
      setMenu(null);
    };
    window.addEventListener('pointerdown', onPress, true);
    window.addEventListener('keydown', onKeyDown, true);
    return () => {
      window.removeEventListener('pointerdown', onPress, true);
      window.removeEventListener('keydown', onKeyDown, true);
    };
  }, [menu]);

  const begin = (kind: Gesture['kind'], drawingId: string) => (event: ReactPointerEvent<HTMLElement>) => {
    if (event.button !== 0) return;
    event.preventDefault();
    event.stopPropagation();
    event.currentTarget.setPointerCapture?.(event.pointerId);
    setSelected(drawingId);
    setGesture({ kind, drawingId, startX: event.clientX, startY: event.clientY, dx: 0, dy: 0 });
  };
  const track = (event: ReactPointerEvent<HTMLElement>) => {
    const now = gestureRef.current;
    if (!now) return;
    setGesture({ ...now, dx: event.clientX - now.startX, dy: event.clientY - now.startY });
  };
  const finish = (event: ReactPointerEvent<HTMLElement>) => {
    const now = gestureRef.current;
    if (!now) return;
    // The handle's release reaches the box too: the change is made once.
    gestureRef.current = null;
    setGesture(null);
    const dx = event.clientX - now.startX;
    const dy = event.clientY - now.startY;
    if (Math.abs(dx) < DRAG_THRESHOLD_PX && Math.abs(dy) < DRAG_THRESHOLD_PX) return;
    if (!facade) return;
    const zoom = cellScreenFor(facade).zoom();
    const sizes = sheetSizes(facade);
    const change = now.kind === 'move' ? { dx, dy, dw: 0, dh: 0 } : { dx: 0, dy: 0, dw: dx, dh: dy };
    apply(now.drawingId, (record) => editedChart(record, change, zoom, sizes));
  };
  const handlers = { begin, track, finish };

  if (!view || !host) return null;
  const { grid } = view;
  return createPortal(
    <div className="drawing-overlay">
      <div className="drawing-overlay__clip" style={{ left: grid.left, top: grid.top, width: grid.width, height: grid.height }}>
        {view.charts.map((chart) => (
          <ChartBox
            key={chart.drawingId}
            chart={chart}
            sheetName={view.sheetName}
            offsetLeft={grid.left}
            offsetTop={grid.top}
            selected={chart.drawingId === selected}
            gesture={gesture?.drawingId === chart.drawingId ? gesture : null}
            handlers={handlers}
          />
        ))}
      </div>
      {menu ? (
        <div className="tovals-chrome-popup tovals-chart-menu" style={{ left: menu.x, top: menu.y }}>
          <div className="tovals-context-menu" role="menu" aria-label="Chart" data-testid="chart-menu">
            <MenuEntries
              entries={[{ label: 'Delete Chart', shortcut: 'Delete', action: () => apply(menu.chartId, null) }]}
              onChoose={(item) => {
                setMenu(null);
                item.action?.();
              }}
              testIdPrefix="chart-menu"
            />
          </div>
        </div>
      ) : null}
    </div>,
    host,
  );
}

// Room the text lines take above and below the drawing.
const TEXT_ROOM_PX = 64;

interface ChartBoxProps {
  chart: ShownChart;
  sheetName: string;
  offsetLeft: number;
  offsetTop: number;
  selected: boolean;
  gesture: Gesture | null;
  handlers: {
    begin(kind: Gesture['kind'], drawingId: string): (event: ReactPointerEvent<HTMLElement>) => void;
    track(event: ReactPointerEvent<HTMLElement>): void;
    finish(event: ReactPointerEvent<HTMLElement>): void;
  };
}

function ChartBox({ chart, sheetName, offsetLeft, offsetTop, selected, gesture, handlers }: ChartBoxProps) {
  const { chart: payload } = chart;
  // While dragged the box follows the pointer; the record changes once, when the button is let go.
  const moved = gesture?.kind === 'move' ? gesture : null;
  const grown = gesture?.kind === 'resize' ? gesture : null;
  const width = Math.max(40, chart.width + (grown?.dx ?? 0));
  const height = Math.max(40, chart.height + (grown?.dy ?? 0));
  const drawWidth = Math.max(0, width - 16);
  const drawHeight = Math.max(0, height - TEXT_ROOM_PX - (payload.title ? 18 : 0));
  const classes = ['chart-placeholder'];
  if (selected) classes.push('chart-placeholder--selected');
  if (gesture) classes.push('chart-placeholder--dragging');
  return (
    <div
      className={classes.join(' ')}
      data-chart-id={chart.drawingId}
      data-selected={selected ? 'true' : 'false'}
      style={{ left: chart.left - offsetLeft + (moved?.dx ?? 0), top: chart.top - offsetTop + (moved?.dy ?? 0), width, height }}
      onPointerDown={handlers.begin('move', chart.drawingId)}
      onPointerMove={handlers.track}
      onPointerUp={handlers.finish}
      onPointerCancel={handlers.finish}
      // Any press, the right one too, leaves the keyboard with the grid: Delete and Ctrl+Z go on working.
      onMouseDown={keepFocus}
      onWheel={passWheelToGrid}
    >
      <div className="chart-placeholder__type">{chartTypeLine(payload)}</div>
      {payload.title ? <div className="chart-placeholder__title">{payload.title}</div> : null}
      <div className="chart-placeholder__plot">
        {chart.data.hasNumbers ? <ChartCanvas kind={payload.chartType} data={chart.data} width={drawWidth} height={drawHeight} /> : null}
      </div>
      <div className="chart-placeholder__range">{chartSourceLine(payload, sheetName)}</div>
      {selected ? (
        <div
          className="chart-placeholder__resize"
          data-testid="chart-resize-handle"
          title="Drag to resize"
          onPointerDown={handlers.begin('resize', chart.drawingId)}
          onPointerMove={handlers.track}
          onPointerUp={handlers.finish}
          onPointerCancel={handlers.finish}
        />
      ) : null}
    </div>
  );
}
