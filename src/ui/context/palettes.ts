// The mini toolbar's colour swatches (ARGB texts) and border picks.
import type { BorderChoice } from './format-actions';

export const FILL_PALETTE = ['FF000000', 'FFFFFFFF', 'FFFF0000', 'FF00FF00', 'FF0000FF', 'FFFFFF00', 'FF00FFFF', 'FFFF00FF'];
export const FONT_PALETTE = ['FF000000', 'FF666666', 'FFFFFFFF', 'FFFF0000', 'FF00FF00', 'FF0000FF', 'FFFFFF00', 'FF00FFFF'];

export const BORDER_PICKS: { choice: BorderChoice; title: string }[] = [
  { choice: 'none', title: 'No border' },
  { choice: 'top', title: 'Top border' },
  { choice: 'bottom', title: 'Bottom border' },
  { choice: 'all', title: 'All borders' },
];

export function swatchPaint(argb: string): string {
  return `#${argb.slice(2)}`;
}

// The web view's colour chooser answers "#rrggbb"; anything else is not a colour we can apply.
export function chooserColorToArgb(value: string): string | null {
  const match = /^#([0-9a-f]{6})$/i.exec(value.trim());
  return match ? `FF${match[1].toUpperCase()}` : null;
}
