// The live workbook out of the component, in the file's form.
import { FormulaDataModel, LexerTreeBuilder } from '@univerjs/engine-formula';
import { IResourceManagerService } from '@univerjs/presets';
import { loadMemoFor, restoreFromComponent, toArgbColor } from '../sheet-host/adapter';
import type { MoveFallback } from '../sheet-host/adapter/formula-groups';
import { spillsIntoCells, type CellMatrix, type SpillArea, type SpillValue } from '../sheet-host/adapter/spills';
import type { SheetSnapshot, WorkbookSnapshot } from './snapshot-types';

interface WorkbookModel {
  getUnitId(): string;
  type: number;
  getSnapshot(): unknown;
}

interface SavableWorkbook {
  getId(): string;
  save(): unknown;
  getWorkbook?(): WorkbookModel;
}

// The facade's own injector (a protected field of its workbook object).
interface WithInjector {
  _injector?: { get(id: unknown): unknown };
}

interface ResourceSource {
  getResources(unitId: string, type: number): unknown;
}

interface FormulaMover {
  moveFormulaRefOffset(formula: string, columns: number, rows: number): string;
}

interface SavableWorkbookSource {
  getActiveWorkbook(): SavableWorkbook | null;
}

// The component's own save copies the whole workbook first, cell by cell: seconds on a large one. The
// save only reads the cells, so they are taken as they are; the levels the save writes into (the
// record, its sheets and their comment lists) are copied. The resources are collected as its save
// collects them. Answers null where the component offers no such access.
function liveRecord(workbook: SavableWorkbook): WorkbookSnapshot | null {
  const model = workbook.getWorkbook?.();
  const injector = (workbook as unknown as WithInjector)._injector;
  if (!model || typeof model.getSnapshot !== 'function' || !injector) return null;
  const resources = (injector.get(IResourceManagerService) as ResourceSource).getResources(model.getUnitId(), model.type);
  const live = model.getSnapshot() as WorkbookSnapshot;
  const sheets: Record<string, SheetSnapshot> = {};
  for (const [id, sheet] of Object.entries(live.sheets ?? {})) {
    sheets[id] = { ...sheet, ...(Array.isArray(sheet.comments) ? { comments: [...sheet.comments] } : {}) };
  }
  return { ...live, sheets, resources: resources as WorkbookSnapshot['resources'] };
}

// A tab colour chosen in the window is handed to the component as "#rrggbb" (the form it draws);
// the file keeps tab colours as ARGB text.
function tabColorsAsArgb(snapshot: WorkbookSnapshot): WorkbookSnapshot {
  const sheets = snapshot.sheets;
  if (!sheets || typeof sheets !== 'object') return snapshot;
  for (const sheet of Object.values(sheets)) {
    if (sheet && typeof sheet.tabColor === 'string' && sheet.tabColor.startsWith('#')) sheet.tabColor = toArgbColor(sheet.tabColor);
  }
  return snapshot;
}

// The component's own way of moving a formula, as its formula bar shows a grouped cell.
export function componentMove(workbook: unknown): MoveFallback | undefined {
  const injector = (workbook as WithInjector | null)?._injector;
  if (!injector) return undefined;
  return (formula, rows, columns) => {
    try {
      return (injector.get(LexerTreeBuilder) as FormulaMover).moveFormulaRefOffset(formula, columns, rows);
    } catch {
      return null;
    }
  };
}

interface SpillSource {
  getArrayFormulaRange(): Record<string, Record<string, CellMatrix<SpillArea>> | null | undefined>;
  getArrayFormulaCellData(): Record<string, Record<string, CellMatrix<SpillValue>> | null | undefined>;
}

// The values dynamic arrays spilled, which the component keeps beside the cells, written into them.
function withSpills(snapshot: WorkbookSnapshot, workbook: SavableWorkbook): WorkbookSnapshot {
  const injector = (workbook as unknown as WithInjector)._injector;
  const unitId = workbook.getId();
  if (!injector || !snapshot.sheets) return snapshot;
  let spills: Partial<SpillSource> | undefined;
  try {
    spills = injector.get(FormulaDataModel) as Partial<SpillSource> | undefined;
  } catch {
    return snapshot;
  }
  if (typeof spills?.getArrayFormulaRange !== 'function' || typeof spills.getArrayFormulaCellData !== 'function') return snapshot;
  const areas = spills.getArrayFormulaRange()?.[unitId];
  const values = spills.getArrayFormulaCellData()?.[unitId];
  if (!areas) return snapshot;
  for (const [sheetId, sheet] of Object.entries(snapshot.sheets)) {
    if (sheet && areas[sheetId]) spillsIntoCells(sheet, areas[sheetId], values?.[sheetId] ?? undefined);
  }
  return snapshot;
}

export function extractSnapshot(facade: SavableWorkbookSource): WorkbookSnapshot | undefined {
  try {
    const workbook = facade.getActiveWorkbook();
    if (!workbook) return undefined;
    const saved = liveRecord(workbook) ?? (workbook.save() as WorkbookSnapshot);
    if (!saved || typeof saved !== 'object') return undefined;
    return withSpills(tabColorsAsArgb(restoreFromComponent(saved, loadMemoFor(workbook.getId()), componentMove(workbook))), workbook);
  } catch (error) {
    console.error('Tovals: the workbook could not be saved from the grid:', error);
    return undefined;
  }
}
