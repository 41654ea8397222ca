// Column width and row height values of the size dialog, in pixels.
export const MIN_SIZE_PX = 8;
// Bounds the field's own stepping only; a larger typed value is applied as it is.
export const MAX_STEP_SIZE_PX = 2000;
export const FALLBACK_SIZE_PX = 100;

/** The pixel value Apply hands on, or null when Apply must do nothing. */
export function parseSizeInput(text: string): number | null {
  const trimmed = text.trim();
  if (trimmed === '') return null;
  const value = Number(trimmed);
  if (!Number.isFinite(value) || value < MIN_SIZE_PX) return null;
  return Math.round(value);
}

export function initialSizeValue(px: number): number {
  const rounded = Math.round(px);
  return Number.isFinite(rounded) && rounded > 0 ? rounded : FALLBACK_SIZE_PX;
}
