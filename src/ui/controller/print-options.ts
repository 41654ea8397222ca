// The print choices kept across runs, as "1" / "0" texts in the web view's storage.

export interface PrintOptionsState {
  showTitle: boolean;
  showGrid: boolean;
}

export const PRINT_SHOW_TITLE_KEY = 'tovals.print.showTitle';
export const PRINT_SHOW_GRID_KEY = 'tovals.print.showGrid';

type ReadStorage = Pick<Storage, 'getItem'>;
type WriteStorage = Pick<Storage, 'setItem'>;

export function readPrintOptions(storage: ReadStorage | null): PrintOptionsState {
  try {
    if (!storage) throw new Error('no storage');
    const title = storage.getItem(PRINT_SHOW_TITLE_KEY);
    return { showTitle: title === null ? true : title === '1', showGrid: storage.getItem(PRINT_SHOW_GRID_KEY) === '1' };
  } catch {
    return { showTitle: true, showGrid: false };
  }
}

// A failed write only means the choice lasts for this run.
export function writePrintOptions(storage: WriteStorage | null, options: PrintOptionsState): void {
  try {
    storage?.setItem(PRINT_SHOW_TITLE_KEY, options.showTitle ? '1' : '0');
    storage?.setItem(PRINT_SHOW_GRID_KEY, options.showGrid ? '1' : '0');
  } catch {
    // ignored on purpose
  }
}

export function localStorageOrNull(): Storage | null {
  try {
    return typeof window !== 'undefined' ? window.localStorage : null;
  } catch {
    return null;
  }
}
