import { describe, expect, test } from 'vitest';
import { nextFlipUp, popupPlacement } from './placement';

describe('turning the popup over at the window edge', () => {
  // Window 800 high; the margin to the edge is 8 px.
  test.each([
    { case: 'fits below', y: 100, flipUp: false, h: 400, want: false },
    { case: 'exactly fits below', y: 492, flipUp: false, h: 300, want: false },
    { case: 'one pixel too low', y: 493, flipUp: false, h: 300, want: true },
    { case: 'near the bottom', y: 780, flipUp: false, h: 500, want: true },
    { case: 'not laid out yet', y: 780, flipUp: false, h: 0, want: false },
    { case: 'flipped and fits above', y: 780, flipUp: true, h: 500, want: true },
    { case: 'flipped but too high: back down', y: 300, flipUp: true, h: 400, want: false },
    { case: 'flipped, fits neither, more room above', y: 500, flipUp: true, h: 700, want: true },
    { case: 'down, fits neither, more room below', y: 300, flipUp: false, h: 700, want: false },
    { case: 'down, fits neither, more room above', y: 500, flipUp: false, h: 700, want: true },
  ])('$case', ({ y, flipUp, h, want }) => {
    expect(nextFlipUp({ x: 10, y, flipUp }, h, 800)).toBe(want);
  });

  test('a popup too tall for either side settles after one turn', () => {
    for (const y of [100, 350, 400, 450, 700]) {
      const first = nextFlipUp({ x: 0, y, flipUp: false }, 790, 800);
      expect(nextFlipUp({ x: 0, y, flipUp: first }, 790, 800)).toBe(first);
    }
  });
});

describe('where the popup is drawn', () => {
  const viewport = { width: 1280, height: 800 };

  test.each([
    { case: 'downward: top at the pointer', anchor: { x: 300, y: 200, flipUp: false }, width: 250, want: { left: 300, top: 200 } },
    { case: 'upward: bottom at the pointer', anchor: { x: 300, y: 700, flipUp: true }, width: 250, want: { left: 300, bottom: 100 } },
    { case: 'unmeasured width keeps the pointer x', anchor: { x: 1270, y: 200, flipUp: false }, width: 0, want: { left: 1270, top: 200 } },
    { case: 'pulled in from the right edge', anchor: { x: 1200, y: 200, flipUp: false }, width: 250, want: { left: 1022, top: 200 } },
    { case: 'never past the left edge', anchor: { x: 5, y: 10, flipUp: false }, width: 1400, want: { left: 0, top: 10 } },
  ])('$case', ({ anchor, width, want }) => {
    const placed = popupPlacement(anchor, width, viewport);
    expect({ left: placed.left, top: placed.top, bottom: placed.bottom }).toEqual({ top: undefined, bottom: undefined, ...want });
  });

  test.each([
    { x: 100, panelsLeft: false },
    { x: 790, panelsLeft: false },
    { x: 791, panelsLeft: true },
    { x: 1200, panelsLeft: true },
  ])('fly-outs open leftward at x $x: $panelsLeft', ({ x, panelsLeft }) => {
    expect(popupPlacement({ x, y: 100, flipUp: false }, 250, viewport).panelsLeft).toBe(panelsLeft);
  });

  test.each([
    { y: 100, height: 300, flipUp: false, up: false },
    { y: 200, height: 300, flipUp: false, up: true },
    { y: 700, height: 300, flipUp: true, up: true },
  ])('fly-outs open upward at y $y, height $height: $up', ({ y, height, flipUp, up }) => {
    expect(popupPlacement({ x: 100, y, flipUp }, 250, viewport, height).panelsUp).toBe(up);
  });

  test.each([
    { y: 300, flipUp: false, above: false },
    { y: 780, flipUp: true, above: true },
    { y: 600, flipUp: true, above: false },
  ])('palettes above the toolbar at y $y flipped $flipUp: $above', ({ y, flipUp, above }) => {
    expect(popupPlacement({ x: 100, y, flipUp }, 250, viewport).palettesAbove).toBe(above);
  });
});
