// The real app draws the conditional formats of an opened workbook: a colour scale fills its cells, a
// data bar paints a bar, an icon set shows icons, read from the pixels on screen.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { ROOT, openApp, closeApp } from '../support/webdriver.mjs';
import { captureWindow, decodePng } from '../support/grid-image.mjs';

let driver;
let session;

before(async () => {
  ({ driver, session } = await openApp({ scriptTimeout: 90000 }));
  await session.waitFor(`document.documentElement.dataset.tovalsEngine === 'ready'`, 90000);
});

after(async () => {
  await closeApp({ driver, session });
});

function pixel(png, x, y) {
  const i = (png.width * y + x) * 4;
  return { r: png.data[i], g: png.data[i + 1], b: png.data[i + 2] };
}

const saturation = ({ r, g, b }) => Math.max(r, g, b) - Math.min(r, g, b);
const isWhite = ({ r, g, b }) => r > 245 && g > 245 && b > 245;

test('colour scales, data bars and icon sets of an opened workbook are drawn', async () => {
  // A workbook with every kind, written by libxlsxwriter: column I a two-colour scale, K a solid
  // data bar, L two icon sets (the second wins where both apply).
  const fixture = path.join(driver.home, 'drawn.xlsx');
  const maker = path.join(driver.home, 'make-rules');
  execFileSync('cc', [path.join(ROOT, 'tests/corpus/fixtures/rules_libxlsxwriter.c'), '-lxlsxwriter', '-o', maker]);
  execFileSync(maker, [fixture]);
  const opened = await session.run(`const [file] = args; return await window.__tovals.controller.doOpen(file);`, [fixture]);
  assert.equal(opened, true);
  await session.waitFor(`window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getSheetName() === 'Rules'`, 60000);

  const cells = await session.run(`
    const ws = window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet();
    const canvases = [...document.querySelectorAll('#spreadsheet-host canvas')];
    const grid = canvases.map((c) => c.getBoundingClientRect()).sort((a, b) => b.width * b.height - a.width * a.height)[0];
    const rect = (ref) => { const { x, y, width, height } = ws.getRange(ref).getCellRect();
      return { x: grid.left + x, y: grid.top + y, width, height, value: ws.getRange(ref).getValue() }; };
    const column = (letter) => Array.from({ length: 12 }, (_, i) => rect(letter + (i + 1)));
    return { dpr: window.devicePixelRatio || 1, scale: column('I'), bar: column('K'), icons: column('L'), plain: rect('N5') };`);
  // The component works its scales and icons out after the load and paints a few frames later: the
  // window is captured again until the scale's first cell is filled, for at most half a minute.
  const at = (png, cell, fx, fy) => pixel(png, Math.round((cell.x + cell.width * fx) * cells.dpr), Math.round((cell.y + cell.height * fy) * cells.dpr));
  let png;
  let shot;
  for (const deadline = Date.now() + 30000; ;) {
    shot = captureWindow('ORVA Tovals');
    png = decodePng(shot);
    if (!isWhite(at(png, cells.scale[0], 0.15, 0.3)) || Date.now() > deadline) break;
    await new Promise((resolve) => setTimeout(resolve, 500));
  }
  fs.mkdirSync('test-results', { recursive: true });
  fs.writeFileSync(path.join('test-results', 'app-cf-drawn.png'), shot);

  const rules = await session.run(`return window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet()
    .getConditionalFormattingRules().map(({ rule, ranges }) => rule.type + ':' + (rule.subType ?? '') + '@' + ranges.map((r) => r.startColumn).join(','));`);
  assert.ok(isWhite(at(png, cells.plain, 0.5, 0.5)), 'an empty cell stays white');

  // Colour scale: every cell filled (away from its right-aligned number), in several shades.
  const fills = cells.scale.map((cell) => at(png, cell, 0.15, 0.3));
  assert.ok(fills.every((fill) => !isWhite(fill)), `scale fills ${JSON.stringify(fills)}`);
  assert.ok(new Set(fills.map(({ r, g, b }) => `${r >> 3},${g >> 3},${b >> 3}`)).size >= 3, 'the scale has shades');

  // Data bar: the largest value's bar starts at the left edge in blue.
  const largest = cells.bar.reduce((best, cell) => (cell.value > best.value ? cell : best));
  const bar = at(png, largest, 0.1, 0.5);
  assert.ok(bar.b > bar.r + 30 && !isWhite(bar), `the bar of ${largest.value} is ${JSON.stringify(bar)}`);

  // Icon sets: coloured pixels at the left of the cells.
  const iconCells = cells.icons.filter((cell) => {
    let coloured = 0;
    for (let dx = 2; dx < 22; dx++) {
      for (let dy = 4; dy < cell.height - 4; dy++) if (saturation(at(png, { ...cell, width: 1, height: 1 }, dx, dy)) > 60) coloured++;
    }
    return coloured > 10;
  });
  assert.ok(iconCells.length >= 10, `${iconCells.length} of 12 cells show an icon`);
});
