// Our engine taking over the grid's calculation (with the setting on): its worker, the bridge to the
// component, and the save path waiting on it instead of on the component's calculation.
import { SheetsFilterService } from '@univerjs/preset-sheets-filter';
import type { Univer } from '@univerjs/presets';
import { componentGrid, startEngineCalculation } from './calc-bridge';
import { createCalcWorker, workerMemory, workerPort, type CalcPort } from './calc-client';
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

export function startCalculationInEngine(univer: Univer, port: CalcPort): CalculationInEngine | null {
  try {
    const calculation = startEngineCalculation(port, componentGrid(univer, SheetsFilterService));
    leaveCalculationToEngine();
    takeResultsFromEngine(calculation.settled);
    // For tests and the benchmark: when the results of the edits so far are in, and what the worker holds.
    (globalThis as { __tovalsCalculation?: unknown }).__tovalsCalculation = { ...calculation, memory: () => workerMemory(port) };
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
