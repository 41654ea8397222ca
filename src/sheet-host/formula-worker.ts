// The component's formula calculation, in its own thread: building the dependency trees of a large
// loaded workbook took the window's main thread for tens of seconds. The filter's formula-related part
// has to run beside it.
import { UniverSheetsCoreWorkerPreset } from '@univerjs/preset-sheets-core/worker';
import { UniverSheetsFilterWorkerPreset } from '@univerjs/preset-sheets-filter/worker';
import { WebWorkerRemoteInstanceService } from '@univerjs/rpc';
import { CommandType, createUniver, ICommandService, LocaleType, UniverInstanceType } from '@univerjs/presets';
import { CalculateController, FormulaCalculationTriggerService, FormulaDataModel, FormulaDependencyGenerator } from '@univerjs/engine-formula';
import { createFormulaDataMemo, hasEntries, type FormulaDataByUnit } from './formula-data-memo';
import { formulaParts } from './adapter/formula-groups';
import { prepareForComponent } from './adapter/snapshot';
import { decodeInstance, decodeMutation, type InstanceParams, type MutationParams } from './formula-text';
import { QUIET_FORMULA_WORKER, quietCalculationTrigger } from './calc-setting';

// Our engine calculates instead: the edits that would start a calculation are let go. The worker keeps
// the formula model that moves formula text with rows and columns.
if ((self as { name?: string }).name === QUIET_FORMULA_WORKER) {
  quietCalculationTrigger(FormulaCalculationTriggerService.prototype);
  // The window's own trigger still starts calculations here, for the formulas of conditional formats
  // and validation rules, which stay the component's. They run without the cells' formulas: those
  // results are ours (written back here too), and the component's would overwrite them with values
  // worked out from inputs a step behind.
  const calculate = CalculateController.prototype as unknown as {
    _calculate?: (dirty: Record<string, unknown>) => unknown;
    _calculateFormulaService?: { execute(params: Record<string, unknown>): unknown };
  };
  calculate._calculate = async function (this: typeof calculate, dirty: Record<string, unknown>) {
    const { forceCalculation = false, dirtyRanges = [], dirtyNameMap = {}, dirtyDefinedNameMap = {}, dirtySuperTableMap = {} } = dirty;
    const { dirtyUnitFeatureMap = {}, dirtyUnitOtherFormulaMap = {}, clearDependencyTreeCache = {}, maxIteration = 1 } = dirty;
    this._calculateFormulaService?.execute({
      formulaData: {},
      arrayFormulaCellData: {},
      arrayFormulaRange: {},
      forceCalculate: forceCalculation,
      dirtyRanges,
      dirtyNameMap,
      dirtyDefinedNameMap,
      dirtySuperTableMap,
      dirtyUnitFeatureMap,
      dirtyUnitOtherFormulaMap,
      clearDependencyTreeCache,
      maxIteration,
      isCalculateTreeModel: dirty.isCalculateTreeModel ?? false,
      rowData: dirty.rowData,
      externalReferences: dirty.externalReferences,
    });
  };
}

// The window sends workbooks and bulky mutations as text; the worker reads them back here.
const remote = WebWorkerRemoteInstanceService.prototype as unknown as {
  createInstance(params: InstanceParams): Promise<boolean>;
  syncMutation(params: MutationParams, options?: unknown): Promise<boolean>;
};
const createInstance = remote.createInstance;
const syncMutation = remote.syncMutation;
remote.createInstance = function (this: unknown, params) {
  return createInstance.call(this, decodeInstance(params, prepareForComponent));
};
remote.syncMutation = function (this: unknown, params, options) {
  return syncMutation.call(this, decodeMutation(params), options);
};

// At every recalculation the dependency analysis parses each formula cell's text again, a grouped cell
// included, at its own position, although its group is calculated from the first cell's parse, moved.
// For the groups the program makes (no names, no position functions, so the parse does not depend on
// the position) the first cell's parse is taken: 300,000 grouped formulas cost 3.5 s less per edit.
interface AnalysedFormula {
  isVirtual?: boolean;
  refTree?: AnalysedFormula | null;
  formula?: string;
}
const generator = FormulaDependencyGenerator.prototype as unknown as { _getTreeNode?: (tree: AnalysedFormula) => unknown };
const parseAt = generator._getTreeNode;
const movable = new Map<string, boolean>();
function isMovable(formula: string): boolean {
  let known = movable.get(formula);
  if (known === undefined) {
    if (movable.size > 100_000) movable.clear();
    known = formulaParts(formula) !== null;
    movable.set(formula, known);
  }
  return known;
}
if (typeof parseAt === 'function') {
  generator._getTreeNode = function (this: unknown, tree: AnalysedFormula) {
    const first = tree.isVirtual ? tree.refTree : null;
    return parseAt.call(this, first && typeof first.formula === 'string' && isMovable(first.formula) ? first : tree);
  };
}

// Which cells hold formulas, kept between recalculations while edits change values only.
interface SheetUnit {
  getUnitId(): string;
  getSheets(): { getSheetId(): string }[];
}
interface FormulaModel {
  getFormulaData(): FormulaDataByUnit;
  getArrayFormulaRange?(): unknown;
  getArrayFormulaCellData?(): unknown;
  _univerInstanceService?: { getAllUnitsForType(type: UniverInstanceType): unknown[] };
}
const formulaModel = FormulaDataModel.prototype as unknown as FormulaModel;
const buildFormulaData = formulaModel.getFormulaData;
const formulaDataMemo = createFormulaDataMemo();

function hasArrayFormulas(model: FormulaModel): boolean {
  if (!model.getArrayFormulaRange || !model.getArrayFormulaCellData) return true;
  return hasEntries(model.getArrayFormulaRange()) || hasEntries(model.getArrayFormulaCellData());
}

// The workbooks and their sheets in order; null where the answer must not be kept at all.
function unitLayout(model: FormulaModel): string | null {
  const units = model._univerInstanceService;
  if (!units) return null;
  if (units.getAllUnitsForType(UniverInstanceType.UNIVER_BASE).length > 0) return null;
  return (units.getAllUnitsForType(UniverInstanceType.UNIVER_SHEET) as SheetUnit[])
    .map((unit) => `${unit.getUnitId()}:${unit.getSheets().map((sheet) => sheet.getSheetId()).join(',')}`)
    .join('|');
}

if (typeof buildFormulaData === 'function') {
  formulaModel.getFormulaData = function (this: FormulaModel) {
    const layout = unitLayout(this);
    if (layout === null) return buildFormulaData.call(this);
    return formulaDataMemo.take(layout, () => buildFormulaData.call(this), () => !hasArrayFormulas(this));
  };
}

const { univer } = createUniver({
  locale: LocaleType.EN_US,
  presets: [UniverSheetsCoreWorkerPreset(), UniverSheetsFilterWorkerPreset()],
});
univer
  .__getInjector()
  .get(ICommandService)
  .onCommandExecuted((command) => {
    if (command.type === CommandType.MUTATION) formulaDataMemo.noteMutation(command);
  });
