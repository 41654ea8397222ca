// Our engine taking over the grid's calculation (with the setting on): its worker, the bridge to the
// component, and the save path waiting on it instead of on the component's calculation.
import { SheetsFilterService } from '@univerjs/preset-sheets-filter';
import { ICommandService, type Univer } from '@univerjs/presets';
import { componentGrid, startEngineCalculation } from './calc-bridge';
import { createCalcWorker, workerPort, type CalcPort } from './calc-client';
import { takeResultsFromEngine } from './formula-results';
import { leaveCalculationToEngine, type WorkbookTextListener } from './formula-sync';

const SET_RANGE_VALUES = 'sheet.mutation.set-range-values';

export interface CalculationInEngine {
  listener: WorkbookTextListener;
  stop(): void;
}

// Our calculation's worker, or null where none can start: the component then keeps calculating.
export function startCalculationWorker(): CalcPort | null {
  try {
    return workerPort(createCalcWorker());
  } catch (error) {
    console.warn("Tovals: our calculation's worker could not start; the component's calculates:", error);
    return null;
  }
}

// The component's worker still computes each edit (its results for the rules' formulas, conditional
// formats and validations, are needed) and writes its cell results into its copy of the grid, whence
// they reach the window after ours and would replace those it cannot compute (a table's references)
// with errors. With ours calculating, those writes are emptied before the window applies them.
function dropComponentCellResults(univer: Univer): void {
  const commands = univer.__getInjector().get(ICommandService);
  commands.beforeCommandExecuted((command, options) => {
    if (command.id !== SET_RANGE_VALUES) return;
    const marks = options as { fromSync?: boolean; applyFormulaCalculationResult?: boolean } | undefined;
    const params = command.params as { cellValue?: unknown } | undefined;
    if (marks?.fromSync && marks.applyFormulaCalculationResult && params && typeof params === 'object') params.cellValue = {};
  });
}

export function startCalculationInEngine(univer: Univer, port: CalcPort): CalculationInEngine | null {
  try {
    dropComponentCellResults(univer);
    const calculation = startEngineCalculation(port, componentGrid(univer, SheetsFilterService));
    leaveCalculationToEngine();
    takeResultsFromEngine(calculation.settled);
    // For tests and the benchmark: when the results of the edits so far are in.
    (globalThis as { __tovalsCalculation?: unknown }).__tovalsCalculation = calculation;
    return {
      listener: { sent: calculation.workbookSent, disposed: calculation.workbookClosed },
      stop: () => port.close(),
    };
  } catch (error) {
    console.warn('Tovals: our calculation could not start:', error);
    port.close();
    return null;
  }
}
