// Creating the spreadsheet component in the page: English strings, the feature presets, one empty
// workbook with the program's pre-sized columns and rows.
import '@univerjs/preset-sheets-core/lib/index.css';
import '@univerjs/preset-sheets-hyper-link/lib/index.css';
import '@univerjs/preset-sheets-filter/lib/index.css';
import '@univerjs/preset-sheets-conditional-formatting/lib/index.css';
import '@univerjs/preset-sheets-data-validation/lib/index.css';
import '@univerjs/preset-sheets-find-replace/lib/index.css';
import '@univerjs/preset-sheets-sort/lib/index.css';
import '@univerjs/preset-sheets-drawing/lib/index.css';

import { UniverSheetsConditionalFormattingPreset } from '@univerjs/preset-sheets-conditional-formatting';
import { UniverSheetsCorePreset } from '@univerjs/preset-sheets-core';
import { UniverSheetsDataValidationPreset } from '@univerjs/preset-sheets-data-validation';
import { UniverSheetsDrawingPreset } from '@univerjs/preset-sheets-drawing';
import { UniverSheetsFilterPreset } from '@univerjs/preset-sheets-filter';
import { UniverSheetsFindReplacePreset } from '@univerjs/preset-sheets-find-replace';
import { UniverSheetsHyperLinkPreset } from '@univerjs/preset-sheets-hyper-link';
import { UniverSheetsSortPreset } from '@univerjs/preset-sheets-sort';
import {
  createUniver,
  defaultTheme,
  LifecycleService,
  LifecycleStages,
  LocaleType,
  type FUniver,
  type ILanguagePack,
  type Univer,
} from '@univerjs/presets';
import { buildEnglishLocale } from './english-locale';
import { setComponentSteady } from './component-steady';
import { openExternalLink } from './external-link';
import { startCalculationInEngine, startCalculationWorker } from './calc-start';
import { engineCalculationOn, QUIET_FORMULA_WORKER } from './calc-setting';
import { followCalculations } from './formula-results';
import { clearHoverOnLeave } from './hover-leave';
import { followLinkSelections, type LinkSelectionFacade } from './link-selection';
import { sendWorkbooksAsText } from './formula-sync';
import { createFormulaWorker, startFormulaWorker } from './formula-worker-start';
import { mendNumberDisplay } from './number-display';
import { followSheetSwitches } from './row-fit';
import { installSheetTables } from './sheet-tables';
import { mendSortedFormulas } from './sort-formulas';

export { cellAddress } from './cell-address';
export { openExternalLink } from './external-link';

export const PRESET_CONTAINER_ID = 'spreadsheet-host';
export const DEFAULT_COLUMN_WIDTH = 110;
export const DEFAULT_ROW_HEIGHT = 28;
export const PRESIZED_COLUMN_COUNT = 32;
export const PRESIZED_ROW_COUNT = 200;

export interface SpreadsheetHandle {
  univer: Univer;
  univerAPI: FUniver;
  // Settles when the component has drawn its first frame of the workbook (its own UI mounts
  // asynchronously after creation, showing a skeleton until then).
  rendered: Promise<void>;
  dispose(): void;
}

function presize(univerAPI: FUniver): void {
  try {
    const sheet = univerAPI.getActiveWorkbook()?.getActiveSheet();
    if (!sheet) throw new Error('no active sheet');
    sheet.setColumnWidths(0, PRESIZED_COLUMN_COUNT, DEFAULT_COLUMN_WIDTH);
    sheet.setRowHeights(0, PRESIZED_ROW_COUNT, DEFAULT_ROW_HEIGHT);
  } catch (error) {
    console.warn('Tovals: could not pre-size the first columns and rows:', error);
  }
}

export function setupSpreadsheet(): SpreadsheetHandle {
  if (!document.getElementById(PRESET_CONTAINER_ID)) {
    throw new Error(`Container #${PRESET_CONTAINER_ID} not found in DOM`);
  }
  const calculationPort = engineCalculationOn() ? startCalculationWorker() : null;
  const formulaWorker = startFormulaWorker(calculationPort ? () => createFormulaWorker(QUIET_FORMULA_WORKER) : undefined);

  const { univer, univerAPI } = createUniver({
    theme: defaultTheme,
    locale: LocaleType.EN_US,
    locales: { [LocaleType.EN_US]: buildEnglishLocale() as ILanguagePack },
    presets: [
      UniverSheetsCorePreset({
        container: PRESET_CONTAINER_ID,
        header: true,
        toolbar: true,
        footer: { sheetBar: true, statisticBar: true, menus: true, zoomSlider: true },
        contextMenu: true,
        formulaBar: true,
        ...(formulaWorker ? { workerURL: formulaWorker } : {}),
      }),
      UniverSheetsHyperLinkPreset({
        urlHandler: {
          navigateToOtherWebsite: (url: string) => {
            void openExternalLink(url);
          },
        },
      }),
      UniverSheetsFilterPreset(),
      UniverSheetsConditionalFormattingPreset(),
      UniverSheetsDataValidationPreset(),
      UniverSheetsFindReplacePreset(),
      UniverSheetsSortPreset(),
      // Pictures over the grid: insertion, moving, resizing and their order.
      UniverSheetsDrawingPreset(),
    ],
  });

  const calculation = formulaWorker && calculationPort ? startCalculationInEngine(univer, calculationPort) : null;
  if (!formulaWorker) calculationPort?.close();
  if (formulaWorker) sendWorkbooksAsText(univer, calculation?.listener);
  followCalculations(univer);
  const stopSortMend = mendSortedFormulas(univer);
  installSheetTables(univer);
  mendNumberDisplay(univer);
  followSheetSwitches(univerAPI);
  followLinkSelections(univerAPI as unknown as LinkSelectionFacade);
  const stopHoverLeave = clearHoverOnLeave(univer, document, PRESET_CONTAINER_ID);
  univerAPI.createWorkbook({ name: 'Sheet1', locale: LocaleType.EN_US });
  presize(univerAPI);

  const lifecycle = univer.__getInjector().get(LifecycleService);
  const rendered = lifecycle.onStage(LifecycleStages.Rendered);
  setComponentSteady(lifecycle.onStage(LifecycleStages.Steady));

  return {
    univer,
    univerAPI,
    rendered,
    dispose() {
      stopHoverLeave();
      stopSortMend();
      try {
        univer.dispose();
      } catch (error) {
        console.warn('Tovals: disposing the spreadsheet component failed:', error);
      }
      formulaWorker?.terminate();
      calculation?.stop();
    },
  };
}
