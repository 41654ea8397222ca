// Colour picker values: ARGB hex texts without a number sign; only opaque colours can be chosen.
export const COLOR_SWATCHES: readonly string[] = [
  'FF000000', 'FFFFFFFF', 'FFFF0000', 'FF00FF00', 'FF0000FF',
  'FFFFFF00', 'FF00FFFF', 'FFFF00FF', 'FF4472C4', 'FF70AD47',
  'FFFFC000', 'FF5B9BD5', 'FFA5A5A5', 'FF7F7F7F', 'FFC00000',
  'FF1F4E79', 'FF4FC3F7', 'FF80CBC4', 'FFFF6E40', 'FF9CCC65',
];

export const COLOR_FIELD_MAX_LENGTH = 8;

/** The field's text as typed: capitals, at most 8 characters. */
export function normalizeColorInput(text: string): string {
  return text.toUpperCase().slice(0, COLOR_FIELD_MAX_LENGTH);
}

export function isOpaqueArgb(value: string): boolean {
  return /^FF[0-9A-F]{6}$/.test(value);
}

/** The CSS colour of an ARGB text, drawn opaque (its RRGGBB part). */
export function argbToCss(argb: string): string {
  return `#${argb.slice(2)}`;
}
