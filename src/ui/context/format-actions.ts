// The mini toolbar's formatting on the selection. Bold, italic and underline toggle from the style of
// the selection's top-left cell (its row, column and sheet defaults included); a colour the cell
// already has is taken off again.
import { toArgbColor, toComponentColor } from '../../sheet-host/adapter/colors';
import { activeRange, type Facade } from '../controller/sheet-actions';

export type BorderChoice = 'none' | 'all' | 'top' | 'bottom';

export const BORDER_COLOR = '#000000';
const SET_STYLE_COMMAND = 'sheet.command.set-style';

// The part of the component's style record these toggles read.
export interface StyleBits {
  bl?: number | null;
  it?: number | null;
  ul?: { s?: number | null } | null;
  bg?: { rgb?: string | null } | null;
  cl?: { rgb?: string | null } | null;
}

export function nextFontWeight(style: StyleBits | null): 'bold' | 'normal' {
  return style?.bl === 1 ? 'normal' : 'bold';
}

export function nextFontStyle(style: StyleBits | null): 'italic' | 'normal' {
  return style?.it === 1 ? 'normal' : 'italic';
}

export function nextFontLine(style: StyleBits | null): 'underline' | 'none' {
  return style?.ul?.s === 1 ? 'none' : 'underline';
}

// The colour to set, or null to remove: choosing the colour the cell already has takes it off. The
// component may hold the colour as "#rrggbb" or ARGB, so both sides are compared as ARGB.
export function nextColor(current: string | null | undefined, chosen: string): string | null {
  if (typeof current === 'string' && current !== '' && toArgbColor(current) === toArgbColor(chosen)) return null;
  return chosen;
}

function currentStyle(facade: Facade): StyleBits | null {
  try {
    return (activeRange(facade)?.getCellStyleData() as StyleBits | null) ?? null;
  } catch {
    return null;
  }
}

export function toggleBold(facade: Facade): void {
  const range = activeRange(facade);
  if (range) range.setFontWeight(nextFontWeight(currentStyle(facade)));
}

export function toggleItalic(facade: Facade): void {
  const range = activeRange(facade);
  if (range) range.setFontStyle(nextFontStyle(currentStyle(facade)));
}

export function toggleUnderline(facade: Facade): void {
  const range = activeRange(facade);
  if (range) range.setFontLine(nextFontLine(currentStyle(facade)));
}

export function applyFillColor(facade: Facade, argb: string): void {
  const range = activeRange(facade);
  if (!facade || !range) return;
  const next = nextColor(currentStyle(facade)?.bg?.rgb, argb);
  if (next !== null) {
    range.setBackgroundColor(toComponentColor(next));
    return;
  }
  const params = {
    unitId: range.getUnitId(),
    subUnitId: range.getSheetId(),
    range: range.getRange(),
    style: { type: 'bg', value: { rgb: null } },
  };
  facade.executeCommand(SET_STYLE_COMMAND, params).catch((reason: unknown) => {
    console.warn(`Tovals: could not remove the fill: ${String(reason)}`);
  });
}

export function applyFontColor(facade: Facade, argb: string): void {
  const range = activeRange(facade);
  if (!range) return;
  const next = nextColor(currentStyle(facade)?.cl?.rgb, argb);
  range.setFontColor(next === null ? null : toComponentColor(next));
}

export function applyBorder(facade: Facade, choice: BorderChoice): void {
  const range = activeRange(facade);
  if (!facade || !range) return;
  const { BorderType, BorderStyleTypes } = facade.Enum;
  const type = { none: BorderType.NONE, all: BorderType.ALL, top: BorderType.TOP, bottom: BorderType.BOTTOM }[choice];
  range.setBorder(type, BorderStyleTypes.THIN, BORDER_COLOR);
}
