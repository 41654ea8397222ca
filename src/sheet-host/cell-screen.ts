// Where a cell of the active sheet is on screen, answered from the component's own render state
// (headers, scroll, zoom, frozen panes, hidden rows and columns), for every view drawn over the grid.
import { getViewportByCell, IRenderManagerService, SHEET_VIEWPORT_KEY } from '@univerjs/preset-sheets-core';
import type { FUniver } from '@univerjs/presets';
import type { SheetSnapshot } from '../file/snapshot-types';
import { fallbackCellPosition, intersects, type ScreenRect } from './cell-screen-arithmetic';

export type { ScreenRect } from './cell-screen-arithmetic';

export interface CellScreen {
  // The active sheet's id, null without one.
  activeSheetId(): string | null;
  // A cell of the active sheet where it is drawn now; null when hidden or entirely out of view.
  cellRect(row: number, column: number): ScreenRect | null;
  // Where the cell is or would be (may lie outside the grid area); null only without a sheet or when
  // its row or column is hidden.
  cellPosition(row: number, column: number): ScreenRect | null;
  // The visible cell area without headers, to clip overlays to.
  gridArea(): ScreenRect | null;
  // 1 = 100 %.
  zoom(): number;
  // Called once per animation frame at most, whenever any answer may have changed.
  subscribe(listener: () => void): () => void;
  // Every answer may have changed without the grid saying so: a workbook has replaced the one shown.
  announce(): void;
}

export const HOST_ELEMENT_ID = 'spreadsheet-host';

// The narrow views of the component's objects this module reads.
interface Bounds {
  left: number;
  top: number;
  width: number;
  height: number;
}
interface ViewportLike {
  left: number;
  top: number;
  viewportScrollX: number;
  viewportScrollY: number;
  _calcViewPortSize?(): { width?: number; height?: number };
  width?: number | null;
  height?: number | null;
}
interface SceneLike {
  getAncestorScale(): { scaleX: number; scaleY: number };
  getViewport(key: string): ViewportLike | undefined;
}
interface CellCoord {
  startX: number;
  startY: number;
  endX: number;
  endY: number;
  isMergedMainCell?: boolean;
  mergeInfo?: { startX: number; startY: number; endX: number; endY: number };
}
interface SkeletonLike {
  rowHeaderWidthAndMarginLeft: number;
  columnHeaderHeightAndMarginTop: number;
  getCellWithCoordByIndex(row: number, column: number): CellCoord;
}
interface ModelSheetLike {
  getRowVisible(row: number): boolean;
  getColVisible(column: number): boolean;
  getConfig?(): SheetSnapshot;
  getFreeze(): unknown;
}
interface RenderLike {
  scene: SceneLike;
  engine: { getCanvasElement(): HTMLCanvasElement | null };
}
interface LiveSheet {
  sheetId: string;
  model: ModelSheetLike;
  skeleton: SkeletonLike | null;
  render: RenderLike | null;
}

type Injector = { get<T>(token: unknown): T };

function warn(what: string, reason: unknown): void {
  console.warn(`Tovals: ${what}: ${String(reason)}`);
}

function hostElement(): HTMLElement | null {
  return typeof document === 'undefined' ? null : document.getElementById(HOST_ELEMENT_ID);
}

function activeSheet(facade: FUniver): LiveSheet | null {
  const workbook = facade.getActiveWorkbook();
  const worksheet = workbook?.getActiveSheet();
  if (!workbook || !worksheet) return null;
  const sheetId = worksheet.getSheetId();
  const model = worksheet.getSheet() as unknown as ModelSheetLike;
  let skeleton: SkeletonLike | null = null;
  let render: RenderLike | null = null;
  try {
    skeleton = ((worksheet as unknown as { getSkeleton?(): unknown }).getSkeleton?.() as SkeletonLike | null) ?? null;
    const injector = (facade as unknown as { _injector: Injector })._injector;
    render =
      (injector.get<{ getRenderUnitById(id: string): RenderLike | null }>(IRenderManagerService).getRenderUnitById(
        workbook.getId(),
      ) as RenderLike | null) ?? null;
  } catch {
    skeleton = null;
    render = null;
  }
  return { sheetId, model, skeleton, render };
}

function isHidden(model: ModelSheetLike, row: number, column: number): boolean {
  return !model.getRowVisible(row) || !model.getColVisible(column);
}

// The canvas's top-left corner relative to the host element (the toolbar and formula bar sit above it).
function canvasOrigin(render: RenderLike): { left: number; top: number; scale: number } | null {
  const canvas = render.engine.getCanvasElement();
  const host = hostElement();
  if (!canvas || !host) return null;
  const canvasBox = canvas.getBoundingClientRect();
  const hostBox = host.getBoundingClientRect();
  const styleWidth = parseFloat(canvas.style.width);
  // A CSS transform on an ancestor changes the drawn size; the component's own popups allow for it.
  const scale = styleWidth > 0 && canvasBox.width > 0 ? canvasBox.width / styleWidth : 1;
  return { left: canvasBox.left - hostBox.left, top: canvasBox.top - hostBox.top, scale };
}

function viewportBox(viewport: ViewportLike): Bounds {
  const size = viewport._calcViewPortSize?.() ?? { width: viewport.width ?? 0, height: viewport.height ?? 0 };
  return { left: viewport.left, top: viewport.top, width: size.width ?? 0, height: size.height ?? 0 };
}

interface Placed {
  rect: ScreenRect;
  // The pane the cell is drawn in, in host coordinates.
  pane: ScreenRect;
}

function placeLive(sheet: LiveSheet, row: number, column: number): Placed | null {
  const { skeleton, render, model } = sheet;
  if (!skeleton || !render) return null;
  const viewport = getViewportByCell(row, column, render.scene as never, model as never) as ViewportLike | undefined;
  const origin = canvasOrigin(render);
  if (!viewport || !origin) return null;
  const cell = skeleton.getCellWithCoordByIndex(row, column);
  const box = cell.isMergedMainCell && cell.mergeInfo ? cell.mergeInfo : cell;
  const { scaleX, scaleY } = render.scene.getAncestorScale();
  const kx = scaleX * origin.scale;
  const ky = scaleY * origin.scale;
  const rect = {
    left: origin.left + (box.startX - viewport.viewportScrollX) * kx,
    top: origin.top + (box.startY - viewport.viewportScrollY) * ky,
    width: (box.endX - box.startX) * kx,
    height: (box.endY - box.startY) * ky,
  };
  const pane = viewportBox(viewport);
  return {
    rect,
    pane: {
      left: origin.left + pane.left * origin.scale,
      top: origin.top + pane.top * origin.scale,
      width: pane.width * origin.scale,
      height: pane.height * origin.scale,
    },
  };
}

function liveGridArea(sheet: LiveSheet): ScreenRect | null {
  const { render, skeleton } = sheet;
  if (!render || !skeleton) return null;
  const origin = canvasOrigin(render);
  const main = render.scene.getViewport(SHEET_VIEWPORT_KEY.VIEW_MAIN);
  if (!origin || !main) return null;
  const { scaleX, scaleY } = render.scene.getAncestorScale();
  const box = viewportBox(main);
  const left = skeleton.rowHeaderWidthAndMarginLeft * scaleX;
  const top = skeleton.columnHeaderHeightAndMarginTop * scaleY;
  return {
    left: origin.left + left * origin.scale,
    top: origin.top + top * origin.scale,
    width: Math.max(0, box.left + box.width - left) * origin.scale,
    height: Math.max(0, box.top + box.height - top) * origin.scale,
  };
}

function fallbackSheetRecord(sheet: LiveSheet): SheetSnapshot {
  try {
    return sheet.model.getConfig?.() ?? {};
  } catch {
    return {};
  }
}

function createCellScreen(facade: FUniver): CellScreen {
  const listeners = new Set<() => void>();
  let detach: (() => void) | null = null;
  let frame = 0;

  function announce(): void {
    if (frame) return;
    frame = requestAnimationFrame(() => {
      frame = 0;
      for (const listener of [...listeners]) {
        try {
          listener();
        } catch (reason) {
          warn('an overlay failed to follow the grid', reason);
        }
      }
    });
  }

  function attach(): () => void {
    const disposers: (() => void)[] = [];
    const events = facade.Event as unknown as Record<string, string | undefined>;
    // Scrolling, zoom, a sheet switch and every resize, freeze or hide reach one of these.
    for (const name of ['CommandExecuted', 'Scroll', 'SheetZoomChanged', 'ActiveSheetChanged', 'SheetSkeletonChanged']) {
      const event = events[name];
      if (!event) continue;
      try {
        const subscription = (facade.addEvent as (e: string, cb: () => void) => { dispose(): void })(event, announce);
        disposers.push(() => subscription.dispose());
      } catch (reason) {
        warn(`could not follow ${name}`, reason);
      }
    }
    window.addEventListener('resize', announce);
    disposers.push(() => window.removeEventListener('resize', announce));
    const host = hostElement();
    if (host && typeof ResizeObserver !== 'undefined') {
      const observer = new ResizeObserver(announce);
      observer.observe(host);
      disposers.push(() => observer.disconnect());
    }
    return () => {
      for (const dispose of disposers) dispose();
      if (frame) cancelAnimationFrame(frame);
      frame = 0;
    };
  }

  function position(row: number, column: number): Placed | null {
    if (!Number.isInteger(row) || !Number.isInteger(column) || row < 0 || column < 0) return null;
    let sheet: LiveSheet | null;
    try {
      sheet = activeSheet(facade);
    } catch {
      return null;
    }
    if (!sheet) return null;
    try {
      if (isHidden(sheet.model, row, column)) return null;
      const live = placeLive(sheet, row, column);
      if (live) return live;
    } catch (reason) {
      warn('could not place a cell from the grid', reason);
    }
    const rect = fallbackCellPosition(fallbackSheetRecord(sheet), row, column);
    const host = hostElement();
    const pane = host
      ? { left: rect?.left ?? 0, top: rect?.top ?? 0, width: host.clientWidth, height: host.clientHeight }
      : null;
    return rect ? { rect, pane: pane ?? rect } : null;
  }

  return {
    activeSheetId() {
      try {
        return facade.getActiveWorkbook()?.getActiveSheet()?.getSheetId() ?? null;
      } catch {
        return null;
      }
    },
    cellPosition: (row, column) => position(row, column)?.rect ?? null,
    cellRect(row, column) {
      const placed = position(row, column);
      if (!placed) return null;
      return intersects(placed.rect, placed.pane) ? placed.rect : null;
    },
    gridArea() {
      try {
        const sheet = activeSheet(facade);
        if (!sheet) return null;
        const live = liveGridArea(sheet);
        if (live) return live;
        const host = hostElement();
        const first = fallbackCellPosition({}, 0, 0);
        if (!host || !first) return null;
        return {
          left: first.left,
          top: first.top,
          width: Math.max(0, host.clientWidth - first.left),
          height: Math.max(0, host.clientHeight - first.top),
        };
      } catch {
        return null;
      }
    },
    zoom() {
      try {
        const zoom = (facade.getActiveWorkbook()?.getActiveSheet() as unknown as { getZoom?(): number })?.getZoom?.();
        return typeof zoom === 'number' && zoom > 0 ? zoom : 1;
      } catch {
        return 1;
      }
    },
    announce,
    subscribe(listener) {
      listeners.add(listener);
      if (!detach) detach = attach();
      return () => {
        listeners.delete(listener);
        if (listeners.size === 0 && detach) {
          detach();
          detach = null;
        }
      };
    },
  };
}

const screens = new WeakMap<FUniver, CellScreen>();

export function cellScreenFor(facade: FUniver): CellScreen {
  let screen = screens.get(facade);
  if (!screen) {
    screen = createCellScreen(facade);
    screens.set(facade, screen);
  }
  return screen;
}
