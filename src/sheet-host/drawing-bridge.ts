// The program's own map of pictures and charts beside the component. This first version only holds
// and hands back what a loaded workbook carried; following the component's picture commands and
// putting pictures back into the grid come with the drawing overlay.

export type SheetDrawingRecord = Record<string, unknown>;
export type TovalsDrawingsMap = Record<string, Record<string, SheetDrawingRecord[]>>;

export const DRAWINGS_CHANGED_EVENT = 'tovals:drawings-changed';

export interface TovalsDrawingBridge {
  serializeDrawings(): TovalsDrawingsMap;
  snapshot(): TovalsDrawingsMap;
  replayDrawings(map: TovalsDrawingsMap): void;
  clearDrawings(): void;
}

function copyMap(map: TovalsDrawingsMap): TovalsDrawingsMap {
  return structuredClone(map);
}

export function createDrawingBridge(): TovalsDrawingBridge {
  let live: TovalsDrawingsMap = {};
  return {
    serializeDrawings: () => copyMap(live),
    snapshot: () => copyMap(live),
    replayDrawings(map) {
      if (!map || typeof map !== 'object') return;
      for (const [workbookId, sheets] of Object.entries(map)) {
        if (!sheets || typeof sheets !== 'object') continue;
        for (const [sheetId, records] of Object.entries(sheets)) {
          if (!Array.isArray(records) || records.length === 0) continue;
          (live[workbookId] ??= {})[sheetId] = structuredClone(records);
        }
      }
    },
    clearDrawings() {
      live = {};
    },
  };
}

// One bridge per facade, ending with it.
const bridges = new WeakMap<object, TovalsDrawingBridge>();

export function getOrCreateDrawingBridge(facade: object): TovalsDrawingBridge {
  let bridge = bridges.get(facade);
  if (!bridge) {
    bridge = createDrawingBridge();
    bridges.set(facade, bridge);
  }
  return bridge;
}
