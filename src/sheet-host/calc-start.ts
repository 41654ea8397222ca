// Our engine taking over the grid's calculation (with the setting on): its worker, the bridge to the
// component, and the save path waiting on it instead of on the component's calculation.
import { SheetsFilterService } from '@univerjs/preset-sheets-filter';
import type { Univer } from '@univerjs/presets';
import { FormulaCalculationTriggerService } from '@univerjs/engine-formula';
import { componentGrid, startEngineCalculation } from './calc-bridge';
import { createCalcWorker, workerPort, type CalcPort } from './calc-client';
import { takeResultsFromEngine } from './formula-results';
import { leaveCalculationToEngine, type WorkbookTextListener } from './formula-sync';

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

// The window's own trigger starts the formula worker's calculation with a mutation marked local that
// the worker still receives: the worker then computed every edit beside ours and its results, written
// after ours, replaced those it cannot compute (a table's references) with errors. With ours
// calculating the window's trigger starts nothing, as the worker's own does not.
function quietWindowTrigger(): void {
  const trigger = FormulaCalculationTriggerService.prototype as unknown as {
    _flush?: () => void;
    _startCalculation?: () => void;
    _waitingCommandQueue?: unknown[];
    _timer?: unknown;
    _hasPendingCalculation?: boolean;
  };
  trigger._flush = function (this: typeof trigger) {
    this._waitingCommandQueue = [];
    this._timer = undefined;
    this._hasPendingCalculation = false;
  };
  trigger._startCalculation = function (this: typeof trigger) {
    this._hasPendingCalculation = false;
  };
}

export function startCalculationInEngine(univer: Univer, port: CalcPort): CalculationInEngine | null {
  try {
    quietWindowTrigger();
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
