// Printing the active sheet: the print copy is brought up to date (in slices, so a large sheet does
// not hold the window), then the web view's own print brings up the system print dialog.
import { shell } from '../../host/bridge';

export const PRINT_SETTLE_MS = 50;

type PrintCopyBuilder = () => Promise<void>;

let builder: PrintCopyBuilder | null = null;

export function registerPrintCopyBuilder(next: PrintCopyBuilder): () => void {
  builder = next;
  return () => {
    if (builder === next) builder = null;
  };
}

function delay(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// Waits for menus and dialogs to leave the page first: they must not appear in the print.
export async function printActiveSheet(print: () => Promise<void> = () => shell.print()): Promise<void> {
  await delay(PRINT_SETTLE_MS);
  try {
    await builder?.();
  } catch (reason) {
    console.warn(`Tovals: the print copy could not be built: ${String(reason)}`);
  }
  try {
    await print();
  } catch (reason) {
    console.warn(`Tovals: printing failed: ${String(reason)}`);
  }
}
