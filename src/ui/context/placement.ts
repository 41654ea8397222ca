// Where the right-click popup sits. It opens at the pointer with the mini toolbar nearest to it:
// downward (toolbar on top) unless that runs off the bottom, then upward (toolbar at the bottom).

export const EDGE_MARGIN_PX = 8;
// The narrowest a fly-out panel is drawn.
export const FLYOUT_MIN_WIDTH_PX = 240;

export interface PopupAnchor {
  x: number;
  y: number;
  flipUp: boolean;
}

export interface ViewportSize {
  width: number;
  height: number;
}

// After a layout: the popup's measured height decides whether it turns over (zero: not laid out
// yet). A popup that fits on neither side stays on the side with more room, so it never flips back
// and forth.
export function nextFlipUp(anchor: PopupAnchor, popupHeight: number, viewportHeight: number): boolean {
  if (popupHeight <= 0) return anchor.flipUp;
  const roomAbove = anchor.y;
  const roomBelow = viewportHeight - anchor.y;
  const fitsBelow = anchor.y + popupHeight + EDGE_MARGIN_PX <= viewportHeight;
  const fitsAbove = anchor.y - popupHeight - EDGE_MARGIN_PX >= 0;
  if (!anchor.flipUp && !fitsBelow) return fitsAbove || roomAbove > roomBelow;
  if (anchor.flipUp && !fitsAbove) return !(fitsBelow || roomBelow > roomAbove);
  return anchor.flipUp;
}

export interface PopupPlacement {
  left: number;
  top?: number;
  bottom?: number;
  // Fly-out panels open leftward when there is no room for them on the right.
  panelsLeft: boolean;
  // Fly-out panels open upward, bottom-aligned with their item, when a downward panel would leave
  // the window.
  panelsUp: boolean;
  // A palette under a toolbar that sits on the bottom edge opens above it instead.
  palettesAbove: boolean;
}

// Room a palette needs under the toolbar: two rows of swatches, the "More colors" row and the gaps.
export const PALETTE_ROOM_PX = 110;

// The left edge is the pointer's, pulled in only as far as keeps the whole popup inside the window.
// The tallest fly-out (the rule list) with its margin.
export const FLYOUT_ROOM_PX = 320;

export function popupPlacement(anchor: PopupAnchor, popupWidth: number, viewport: ViewportSize, popupHeight = 0): PopupPlacement {
  const widest = viewport.width - popupWidth - EDGE_MARGIN_PX;
  const left = Math.max(0, Math.min(anchor.x, widest));
  const panelsLeft = left + popupWidth + FLYOUT_MIN_WIDTH_PX > viewport.width && left >= FLYOUT_MIN_WIDTH_PX;
  if (!anchor.flipUp) {
    const panelsUp = anchor.y + popupHeight + FLYOUT_ROOM_PX > viewport.height;
    return { left, top: anchor.y, panelsLeft, panelsUp, palettesAbove: false };
  }
  const palettesAbove = anchor.y + PALETTE_ROOM_PX > viewport.height;
  return { left, bottom: viewport.height - anchor.y, panelsLeft, panelsUp: true, palettesAbove };
}
