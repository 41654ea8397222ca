// Reads grid lines out of a screenshot: positions where a 1-2 px line is darker than the pixels on both sides.
import { execFileSync } from 'node:child_process';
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

/**
 * The app's X window: under Xvfb there is no window manager, and GTK's small client-leader window
 * carries the same title, so the window is picked by size. Answers its id and screen position.
 */
export function findWindow(title) {
  const ids = execFileSync('xdotool', ['search', '--name', title]).toString().trim().split(/\s+/);
  for (const id of ids) {
    const info = execFileSync('xwininfo', ['-id', id]).toString();
    const width = Number(/Width:\s+(\d+)/.exec(info)?.[1] ?? 0);
    const height = Number(/Height:\s+(\d+)/.exec(info)?.[1] ?? 0);
    if (width >= 400 && height >= 300) {
      const x = Number(/Absolute upper-left X:\s+(-?\d+)/.exec(info)?.[1] ?? 0);
      const y = Number(/Absolute upper-left Y:\s+(-?\d+)/.exec(info)?.[1] ?? 0);
      return { id, x, y };
    }
  }
  throw new Error(`no window titled ${title}`);
}

/** The app window's pixels as the X server shows them. */
export function captureWindow(title) {
  return execFileSync('import', ['-window', findWindow(title).id, 'png:-'], { maxBuffer: 64 << 20 });
}

/**
 * A click of the X server's own pointer at viewport coordinates of the window's web view (button 1 is
 * the left, 3 the right). WebDriver's synthesized right click never releases its button in WebKit, so
 * the page goes on believing it held and takes later presses for chords; the real pointer does not.
 */
export function realClick(title, x, y, button = 1) {
  const window = findWindow(title);
  execFileSync('xdotool', ['mousemove', String(Math.round(window.x + x)), String(Math.round(window.y + y)), 'click', String(button)]);
}
