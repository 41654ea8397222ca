// Which engine calculates the workbook's formulas: the component's own (the default), or ours, in a
// worker beside the window, while ours is brought to match the component's everywhere.
export const CALCULATION_SETTING_KEY = 'tovals.calculation';
export const ENGINE_CALCULATION = 'engine';

export function engineCalculationOn(storage: Pick<Storage, 'getItem'> | undefined = globalThis.localStorage): boolean {
  try {
    return storage?.getItem(CALCULATION_SETTING_KEY) === ENGINE_CALCULATION;
  } catch {
    // Web storage refused (a locked-down page): the default.
    return false;
  }
}

// The component's formula worker under this name keeps its formula model (editing, formula text moved
// with rows and columns) but computes nothing: ours does.
export const QUIET_FORMULA_WORKER = 'formula-no-calculation';

// The component's calculation trigger made to start nothing, in the formula worker and in the window:
// the window's own trigger starts calculations in the worker too (the worker gets every mutation the
// window executes, local ones included), after an open and for formulas set through the facade.
export function quietCalculationTrigger(prototype: unknown): void {
  const trigger = prototype as {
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
