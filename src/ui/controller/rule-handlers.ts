// The quick conditional-format rules, Data > Validation... and Data > Remove Duplicates on the active
// sheet. The rules are built in the file's record shape and handed to the component in its own form,
// so they are drawn and come back out of a save unchanged.
import { cfRuleToComponent, validationRuleToComponent } from '../../sheet-host/adapter';
import type { BasicDialogApi } from '../dialogs/DialogContext';
import {
  DUPLICATES_NO_SELECTION,
  VALIDATION_NO_SELECTION,
  VALIDATION_NO_VALUES,
  VALIDATION_PROMPT_MESSAGE,
  blockTexts,
  buildListValidation,
  duplicateRowPositions,
  duplicatesClearedMessage,
  noDuplicatesMessage,
  removeDuplicatesQuestion,
  scannedBlock,
  validationAppliedMessage,
  validationOptions,
} from '../rules/data-commands';
import {
  TEXT_CONTAINS_MESSAGE,
  buildQuickRule,
  ruleIdsToClear,
  textContainsAnswer,
  type CellSpan,
  type QuickRuleKind,
} from '../rules/quick-rules';
import { activeSheet, selectedSpan, type Facade } from './sheet-actions';

export const ADD_DATA_VALIDATION_COMMAND = 'sheet.command.addDataValidation';
export const SET_RANGE_VALUES_COMMAND = 'sheet.command.set-range-values';

export interface RuleHandlers {
  cfColorScale(): void;
  cfDataBar(): void;
  cfHighlightGreaterThan(): void;
  cfHighlightLessThan(): void;
  cfTop10(): void;
  cfDuplicateValues(): void;
  cfTextContains(): void;
  cfClearRules(): void;
  onDataValidation(): Promise<void>;
  onRemoveDuplicates(): Promise<void>;
}

export interface RuleDeps {
  facade(): Facade;
  dialogs: BasicDialogApi;
  markDirty(): void;
  /** The web view's own prompt box. */
  askText(message: string, initial: string): string | null;
}

type CellMatrix = Parameters<typeof scannedBlock>[0];

function warn(what: string, reason: unknown): void {
  console.warn(`Tovals: ${what}: ${reason instanceof Error ? reason.message : String(reason)}`);
}

function addQuickRule(facade: Facade, kind: QuickRuleKind, text = ''): void {
  const sheet = activeSheet(facade);
  const span = selectedSpan(facade);
  if (!sheet || !span) return;
  const rule = buildQuickRule(kind, span, undefined, text);
  try {
    sheet.addConditionalFormattingRule(cfRuleToComponent(rule) as never);
  } catch (reason) {
    warn('the conditional-format rule could not be added', reason);
  }
}

function clearRules(facade: Facade): void {
  const sheet = activeSheet(facade);
  if (!sheet) return;
  const span = selectedSpan(facade);
  try {
    if (!span) {
      sheet.clearConditionalFormatRules();
      return;
    }
    const rules = sheet.getConditionalFormattingRules() as unknown as Parameters<typeof ruleIdsToClear>[0];
    for (const cfId of ruleIdsToClear(rules, span)) sheet.deleteConditionalFormattingRule(cfId);
  } catch (reason) {
    warn('the conditional-format rules could not be cleared', reason);
  }
}

async function applyValidation(deps: RuleDeps): Promise<void> {
  const facade = deps.facade();
  const workbook = facade?.getActiveWorkbook() ?? null;
  const sheet = activeSheet(facade);
  if (!facade || !workbook || !sheet) return;
  const span = selectedSpan(facade);
  if (!span) {
    await deps.dialogs.alert({ title: 'No Selection', message: VALIDATION_NO_SELECTION });
    return;
  }
  const answer = await deps.dialogs.prompt({
    title: 'Data Validation',
    message: VALIDATION_PROMPT_MESSAGE,
    initialValue: 'Yes,No',
    placeholder: 'Yes,No,Maybe',
  });
  if (answer === null) return;
  const options = validationOptions(answer);
  if (options.length === 0) {
    await deps.dialogs.alert({ title: 'No Values', message: VALIDATION_NO_VALUES });
    return;
  }
  const rule = buildListValidation(options, span);
  try {
    const added = await facade.executeCommand(ADD_DATA_VALIDATION_COMMAND, {
      unitId: workbook.getId(),
      subUnitId: sheet.getSheetId(),
      rule: validationRuleToComponent(rule),
    });
    if (added === false) throw new Error('the command was refused');
  } catch (reason) {
    const text = reason instanceof Error ? reason.message : String(reason);
    await deps.dialogs.alert({
      title: 'Data Validation Failed',
      message: `The spreadsheet component rejected the validation rule: ${text}`,
    });
    return;
  }
  deps.markDirty();
  await deps.dialogs.alert({ title: 'Data Validation Applied', message: validationAppliedMessage(span, options.length) });
}

function liveCells(sheet: NonNullable<ReturnType<typeof activeSheet>>): CellMatrix {
  return sheet.getSheet().getCellMatrix().getMatrix() as unknown as CellMatrix;
}

// One set-values command per row, so each clearing is its own undo step.
async function clearRow(facade: NonNullable<Facade>, unitId: string, subUnitId: string, row: number, block: CellSpan): Promise<boolean> {
  const cells: Record<number, { v: null; p: null; f: null; si: null }> = {};
  for (let column = block.startColumn; column <= block.endColumn; column += 1) cells[column] = { v: null, p: null, f: null, si: null };
  return facade.executeCommand(SET_RANGE_VALUES_COMMAND, {
    unitId,
    subUnitId,
    range: { startRow: row, endRow: row, startColumn: block.startColumn, endColumn: block.endColumn },
    value: { [row]: cells },
  });
}

async function removeDuplicates(deps: RuleDeps): Promise<void> {
  const facade = deps.facade();
  const workbook = facade?.getActiveWorkbook() ?? null;
  const sheet = activeSheet(facade);
  if (!facade || !workbook || !sheet) return;
  const span = selectedSpan(facade);
  if (!span) {
    await deps.dialogs.alert({ title: 'No Selection', message: DUPLICATES_NO_SELECTION });
    return;
  }
  const cells = liveCells(sheet);
  const block = scannedBlock(cells, span);
  const rows = blockTexts(cells, block);
  const duplicates = duplicateRowPositions(rows);
  if (duplicates.length === 0) {
    await deps.dialogs.alert({ title: 'No Duplicates Found', message: noDuplicatesMessage(rows.length) });
    return;
  }
  const confirmed = await deps.dialogs.confirm({
    title: 'Remove Duplicates',
    message: removeDuplicatesQuestion(duplicates.length, rows.length),
    confirmLabel: 'Remove',
    danger: true,
  });
  if (!confirmed) return;
  let cleared = 0;
  for (const position of duplicates) {
    const row = block.startRow + position;
    try {
      if (await clearRow(facade, workbook.getId(), sheet.getSheetId(), row, block)) cleared += 1;
      else console.warn(`Tovals: row ${row + 1} could not be cleared`);
    } catch (reason) {
      warn(`row ${row + 1} could not be cleared`, reason);
    }
  }
  deps.markDirty();
  await deps.dialogs.alert({ title: 'Remove Duplicates Complete', message: duplicatesClearedMessage(cleared) });
}

export function ruleHandlers(deps: RuleDeps): RuleHandlers {
  return {
    cfColorScale: () => addQuickRule(deps.facade(), 'colorScale'),
    cfDataBar: () => addQuickRule(deps.facade(), 'dataBar'),
    cfHighlightGreaterThan: () => addQuickRule(deps.facade(), 'greaterThan'),
    cfHighlightLessThan: () => addQuickRule(deps.facade(), 'lessThan'),
    cfTop10: () => addQuickRule(deps.facade(), 'top10'),
    cfDuplicateValues: () => addQuickRule(deps.facade(), 'duplicateValues'),
    cfTextContains() {
      const facade = deps.facade();
      if (!activeSheet(facade) || !selectedSpan(facade)) return;
      const text = textContainsAnswer(deps.askText(TEXT_CONTAINS_MESSAGE, ''));
      if (text !== null) addQuickRule(facade, 'textContains', text);
    },
    cfClearRules: () => clearRules(deps.facade()),
    onDataValidation: () => applyValidation(deps).catch((reason) => warn('data validation failed', reason)),
    onRemoveDuplicates: () => removeDuplicates(deps).catch((reason) => warn('removing duplicates failed', reason)),
  };
}
