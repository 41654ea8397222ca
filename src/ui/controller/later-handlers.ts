// Handlers whose work arrives with the quick-rule and data commands. Until then they only say so,
// so that menus wired to them are safe to choose.

export interface LaterHandlers {
  cfColorScale(): void;
  cfDataBar(): void;
  cfHighlightGreaterThan(): void;
  cfHighlightLessThan(): void;
  cfTop10(): void;
  cfDuplicateValues(): void;
  cfTextContains(): void;
  cfClearRules(): void;
  onDataValidation(): void;
  onRemoveDuplicates(): void;
}

const NAMES: (keyof LaterHandlers)[] = [
  'cfColorScale',
  'cfDataBar',
  'cfHighlightGreaterThan',
  'cfHighlightLessThan',
  'cfTop10',
  'cfDuplicateValues',
  'cfTextContains',
  'cfClearRules',
  'onDataValidation',
  'onRemoveDuplicates',
];

export function laterHandlers(): LaterHandlers {
  const handlers = {} as LaterHandlers;
  for (const name of NAMES) {
    handlers[name] = () => console.warn(`Tovals: ${name} is not available in this build yet`);
  }
  return handlers;
}
