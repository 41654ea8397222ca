import { describe, expect, it } from 'vitest';
import { argbToCss, COLOR_SWATCHES, isOpaqueArgb, normalizeColorInput } from './color-value';

describe('colour field', () => {
  it.each([
    ['ff00b050', 'FF00B050', true],
    ['FF4472C4', 'FF4472C4', true],
    ['00FF0000', '00FF0000', false],
    ['80ff0000', '80FF0000', false],
    ['ff00b05', 'FF00B05', false],
    ['ff00b0501', 'FF00B050', true],
    ['ffgg0000', 'FFGG0000', false],
    ['#ff0000', '#FF0000', false],
    ['', '', false],
  ])('typed %j shows %j (valid: %s)', (typed, shown, valid) => {
    expect(normalizeColorInput(typed)).toBe(shown);
    expect(isOpaqueArgb(normalizeColorInput(typed))).toBe(valid);
  });

  it('paints a colour opaque from its RRGGBB part', () => {
    expect(argbToCss('FF4472C4')).toBe('#4472C4');
  });

  it('offers 20 distinct opaque swatches, five a row', () => {
    expect(COLOR_SWATCHES).toHaveLength(20);
    expect(new Set(COLOR_SWATCHES).size).toBe(20);
    expect(COLOR_SWATCHES.every(isOpaqueArgb)).toBe(true);
    expect(COLOR_SWATCHES.slice(0, 5)).toEqual(['FF000000', 'FFFFFFFF', 'FFFF0000', 'FF00FF00', 'FF0000FF']);
    expect(COLOR_SWATCHES.slice(15)).toEqual(['FF1F4E79', 'FF4FC3F7', 'FF80CBC4', 'FFFF6E40', 'FF9CCC65']);
  });
});
