// The one English dictionary handed to the component. The component version in use keys its strings
// by package name (for example "sheets-sort-ui.general.sort") where our dictionaries use the older
// paths ("sheets-sort.general.sort"): the routes below carry our texts onto the keys it reads.
import conditionalFormattingEnUS from '@univerjs/preset-sheets-conditional-formatting/locales/en-US';
import coreEnUS from '@univerjs/preset-sheets-core/locales/en-US';
import dataValidationEnUS from '@univerjs/preset-sheets-data-validation/locales/en-US';
import drawingEnUS from '@univerjs/preset-sheets-drawing/locales/en-US';
import filterEnUS from '@univerjs/preset-sheets-filter/locales/en-US';
import findReplaceEnUS from '@univerjs/preset-sheets-find-replace/locales/en-US';
import hyperLinkEnUS from '@univerjs/preset-sheets-hyper-link/locales/en-US';
import sortEnUS from '@univerjs/preset-sheets-sort/locales/en-US';
import { mergeLocales, routeLocaleBranches, type LocaleRoute } from './locale';
import { PROGRAM_LOCALES } from './locales';

// The component's own strings, for every key our dictionaries do not cover.
export const COMPONENT_LOCALES: Record<string, unknown>[] = [
  coreEnUS,
  hyperLinkEnUS,
  filterEnUS,
  conditionalFormattingEnUS,
  dataValidationEnUS,
  findReplaceEnUS,
  sortEnUS,
  drawingEnUS,
];

export const LOCALE_ROUTES: LocaleRoute[] = [
  { from: ['sheet', 'numfmt'], to: [['sheets-numfmt-ui']] },
  { from: ['hyperLink'], to: [['sheets-hyper-link'], ['sheets-hyper-link-ui']] },
  { from: ['sheets-filter'], to: [['sheets-filter'], ['sheets-filter-ui']] },
  { from: ['sheet', 'cf'], to: [['sheets-conditional-formatting'], ['sheets-conditional-formatting-ui']] },
  {
    from: ['dataValidation'],
    to: [['data-validation'], ['sheets-data-validation'], ['sheets-data-validation-ui']],
  },
  { from: ['find-replace'], to: [['find-replace']] },
  { from: ['find-replace-shortcuts'], to: [['find-replace', 'shortcut', 'panel']] },
  { from: ['sheets-sort'], to: [['sheets-sort-ui']] },
];

export function buildEnglishLocale(): Record<string, unknown> {
  const component = mergeLocales(...COMPONENT_LOCALES);
  const ours = mergeLocales(...PROGRAM_LOCALES);
  return mergeLocales(component, ours, routeLocaleBranches(ours, component, LOCALE_ROUTES));
}
