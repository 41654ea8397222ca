// The component's formula calculation, in its own thread: building the dependency trees of a large
// loaded workbook took the window's main thread for tens of seconds. The filter's formula-related part
// has to run beside it.
import { UniverSheetsCoreWorkerPreset } from '@univerjs/preset-sheets-core/worker';
import { UniverSheetsFilterWorkerPreset } from '@univerjs/preset-sheets-filter/worker';
import { createUniver, LocaleType } from '@univerjs/presets';

createUniver({
  locale: LocaleType.EN_US,
  presets: [UniverSheetsCoreWorkerPreset(), UniverSheetsFilterWorkerPreset()],
});
