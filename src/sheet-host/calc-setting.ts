// Which engine calculates the workbook's formulas: ours (the default), in a worker beside the window,
// or the component's own, still selectable while ours is brought to match it everywhere.
export const CALCULATION_SETTING_KEY = 'tovals.calculation';
export const ENGINE_CALCULATION = 'engine';
export const COMPONENT_CALCULATION = 'component';

export function engineCalculationOn(storage: Pick<Storage, 'getItem'> | undefined = globalThis.localStorage): boolean {
  try {
    return storage?.getItem(CALCULATION_SETTING_KEY) !== COMPONENT_CALCULATION;
  } catch {
    // Web storage refused (a locked-down page): the default.
    return true;
  }
}

// The component's formula worker under this name keeps its formula model (editing, formula text moved
// with rows and columns) but computes nothing: ours does.
export const QUIET_FORMULA_WORKER = 'formula-no-calculation';

// The component's calculation trigger made to start nothing in the formula worker (the worker gets
// every mutation the window executes, local ones included). The window's trigger still starts the
// worker's calculations of conditional formats and validation rules, which are computed there without
// the cells' formulas.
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
