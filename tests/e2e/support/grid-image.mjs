// Reads grid lines out of a screenshot: positions where a 1-2 px line is darker than the pixels on both sides.
import { PNG } from 'pngjs';

export function decodePng(buffer) {
  return PNG.sync.read(buffer);
}

function luminance(png, x, y) {
  const i = (png.width * y + x) * 4;
  return 0.299 * png.data[i] + 0.587 * png.data[i + 1] + 0.114 * png.data[i + 2];
}

/** Positions of lines crossing a scan line; `horizontal` scans along x at row `at`, else along y at column `at`. */
export function linePositions(png, { horizontal, at, from, to, contrast = 6 }) {
  const lum = horizontal ? (p) => luminance(png, p, at) : (p) => luminance(png, at, p);
  const found = [];
  for (let p = Math.max(from, 3); p < Math.min(to, horizontal ? png.width - 3 : png.height - 3); p++) {
    const here = lum(p);
    const before = lum(p - 3);
    const after = lum(p + 3);
    if (before - here >= contrast && after - here >= contrast) {
      if (found.length && p - found[found.length - 1] <= 2) continue;  // same line, 2 px wide
      found.push(p);
    }
  }
  return found;
}

/** The longest run of consecutive gaps equal to `step` (within 1 px). */
export function longestRegularRun(positions, step) {
  let best = 0;
  let run = 0;
  for (let i = 1; i < positions.length; i++) {
    if (Math.abs(positions[i] - positions[i - 1] - step) <= 1) best = Math.max(best, ++run);
    else run = 0;
  }
  return best;
}
