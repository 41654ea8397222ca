// The conditional-format, validation and duplicate handlers under the name the context menu knows
// them by; they live in rule-handlers.ts.
export type { RuleHandlers as LaterHandlers } from './rule-handlers';
