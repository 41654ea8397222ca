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
