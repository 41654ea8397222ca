// Pictures and charts in the real app: a workbook with two pictures and a chart of each kind opened
// through the controller, the pictures seen in the window's pixels, the chart boxes over their anchor
// cells before and after the grid scrolls; then a workbook with three charts from another program
// saved as .xlsx by the app and read back by LibreOffice.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { PNG } from 'pngjs';
import { ROOT, openApp, closeApp } from '../support/webdriver.mjs';

let driver;
let session;

before(async () => {
  ({ driver, session } = await openApp({ scriptTimeout: 90000 }));
});

after(async () => {
  await closeApp({ driver, session });
});

function solidPng(width, height, rgb) {
  const png = new PNG({ width, height });
  for (let i = 0; i < width * height; i += 1) png.data.set([...rgb, 255], i * 4);
  return `data:image/png;base64,${PNG.sync.write(png).toString('base64')}`;
}

function picture(id, column, row, width, height, rgb) {
  const from = { column, columnOffset: 0, row, rowOffset: 0 };
  return {
    drawingId: id,
    drawingType: 0,
    imageSourceType: 'BASE64',
    source: solidPng(width, height, rgb),
    ...from,
    width,
    height,
    sheetTransform: { from, to: { column: column + 1, columnOffset: 0, row: row + 2, rowOffset: 0 } },
    transform: { left: 0, top: 0, width, height },
  };
}

function chart(id, column, row, chartType, title) {
  const from = { column, columnOffset: 0, row, rowOffset: 0 };
  return {
    drawingId: id,
    drawingType: 1,
    imageSourceType: 'BASE64',
    source: '',
    ...from,
    width: 300,
    height: 200,
    sheetTransform: { from, to: { column: column + 3, columnOffset: 0, row: row + 10, rowOffset: 0 } },
    transform: { left: 0, top: 0, width: 300, height: 200 },
    chart: { chartType, title, range: { startRow: 0, endRow: 4, startColumn: 0, endColumn: 2 }, sheetName: '' },
  };
}

const ROWS = [['Region', 'Q1', 'Q2'], ['North', 12, 9], ['South', 7, 14], ['East', 10, 4], ['West', 5, 11]];

function workbook() {
  const cellData = {};
  ROWS.forEach((row, r) => {
    cellData[r] = {};
    row.forEach((v, c) => (cellData[r][c] = typeof v === 'number' ? { v, t: 2 } : { v, t: 1 }));
  });
  return {
    id: 'drawings-app',
    name: 'drawings',
    sheetOrder: ['data'],
    sheets: { data: { id: 'data', name: 'Data', cellData, rowData: {}, columnData: {} } },
    tovalsDrawings: {
      'drawings-app': {
        data: [
          picture('red', 1, 6, 80, 50, [220, 30, 30]),
          picture('green', 1, 10, 60, 60, [30, 170, 60]),
          chart('bar', 4, 0, 'bar', 'Bars'),
          chart('line', 8, 0, 'line', 'Lines'),
          chart('pie', 4, 9, 'pie', 'Share'),
        ],
      },
    },
  };
}

// The window as the X server shows it. Not WebDriver's screenshot: with the component's pictures on
// the sheet it never answers (the window itself keeps drawing), and the pictures taint the grid's canvas
// so the page cannot read it either. Under Xvfb without a window manager the window sits at the origin.
function screenPixels(name) {
  const bytes = execFileSync('import', ['-window', 'root', 'png:-'], { timeout: 20000, maxBuffer: 64 << 20 });
  fs.mkdirSync('test-results', { recursive: true });
  fs.writeFileSync(path.join('test-results', name), bytes);
  const png = PNG.sync.read(bytes);
  return (x, y) => {
    const at = (Math.round(y) * png.width + Math.round(x)) * 4;
    return [png.data[at], png.data[at + 1], png.data[at + 2]];
  };
}

// Page-side helper: a cell's top-left corner in CSS pixels of the window, the scroll included.
const CELL_CORNER = `
  function cellCorner(row, column) {
    const canvases = [...document.querySelectorAll('#spreadsheet-host canvas')].map((c) => c.getBoundingClientRect());
    const grid = canvases.sort((a, b) => b.width * b.height - a.width * a.height)[0];
    const sheet = window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet();
    const rect = sheet.getRange(row, column).getCellRect();
    const origin = sheet.getRange(0, 0).getCellRect();
    const scroll = sheet.getScrollState();
    const sx = sheet.getRange(0, scroll.sheetViewStartColumn).getCellRect().x - origin.x + scroll.offsetX;
    const sy = sheet.getRange(scroll.sheetViewStartRow, 0).getCellRect().y - origin.y + scroll.offsetY;
    return { x: grid.x + rect.x - sx, y: grid.y + rect.y - sy };
  }`;

async function boxesAndAnchors() {
  return session.execute(`${CELL_CORNER}
    const shown = window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet();
    return [...document.querySelectorAll('.chart-placeholder')].map((box) => {
      const id = box.getAttribute('data-chart-id');
      const rect = box.getBoundingClientRect();
      const anchor = { bar: [0, 4], line: [0, 8], pie: [9, 4] }[id];
      return { id, x: rect.x, y: rect.y, drawn: !!box.querySelector('canvas[data-chart-drawn="true"]'), corner: cellCorner(anchor[0], anchor[1]) };
    });`);
}

test('pictures are drawn in the grid and chart boxes sit over their anchors, also after scrolling', async () => {
  const file = path.join(driver.home, 'drawings.tovals');
  fs.writeFileSync(file, JSON.stringify(workbook(), null, 2));
  const opened = await session.run(`return await window.__tovals.controller.doOpen(args[0]);`, [file]);
  assert.equal(opened, true);
  await session.waitFor(
    `window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getImages().length === 2 &&
     document.querySelectorAll('.chart-placeholder canvas[data-chart-drawn="true"]').length === 3`,
    90000,
  );
  await new Promise((resolve) => setTimeout(resolve, 1500));

  const where = await session.execute(`${CELL_CORNER}
    return { red: cellCorner(6, 1), green: cellCorner(10, 1), dpr: window.devicePixelRatio || 1, screenX: window.screenX, screenY: window.screenY };`);
  const pixel = screenPixels('app-drawings.png');
  const at = (corner, dx, dy) => pixel(where.screenX + (corner.x + dx) * where.dpr, where.screenY + (corner.y + dy) * where.dpr);
  const red = at(where.red, 40, 25);
  const green = at(where.green, 30, 30);
  const [r1, g1, b1] = red;
  assert.ok(r1 > 180 && g1 < 90 && b1 < 90, `the red picture is drawn (saw ${r1},${g1},${b1})`);
  const [r2, g2, b2] = green;
  assert.ok(g2 > 130 && r2 < 90 && b2 < 110, `the green picture is drawn (saw ${r2},${g2},${b2})`);

  for (const box of await boxesAndAnchors()) {
    assert.ok(box.drawn, `${box.id}: chart drawn`);
    assert.ok(Math.abs(box.x - box.corner.x) <= 1.5 && Math.abs(box.y - box.corner.y) <= 1.5, `${box.id} over its anchor: ${JSON.stringify(box)}`);
  }

  await session.execute(`window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().scrollToCell(6, 2, 0);`);
  await session.waitFor(`window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getScrollState().sheetViewStartRow > 0`, 30000);
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const scrolled = await boxesAndAnchors();
  screenPixels('app-drawings-scrolled.png');
  assert.ok(scrolled.length > 0, 'a chart is still in view after scrolling');
  for (const box of scrolled) {
    assert.ok(Math.abs(box.x - box.corner.x) <= 1.5 && Math.abs(box.y - box.corner.y) <= 1.5, `${box.id} follows its anchor: ${JSON.stringify(box)}`);
  }
});

// What LibreOffice reads from each chart of the workbook with three charts: its kind and the cells it
// draws (the ranges it watches), taken from a headless conversion to .ods.
function chartsSeenByLibreOffice(xlsx, outDir) {
  const profile = `file://${path.join(outDir, 'lo-profile')}`;
  execFileSync('soffice', [`-env:UserInstallation=${profile}`, '--headless', '--convert-to', 'ods', '--outdir', outDir, xlsx], {
    timeout: 120000,
    stdio: 'ignore',
  });
  const ods = path.join(outDir, `${path.basename(xlsx, '.xlsx')}.ods`);
  const unzip = (member) => execFileSync('unzip', ['-p', ods, member], { timeout: 20000, maxBuffer: 64 << 20 }).toString();
  const content = unzip('content.xml');
  const objects = [...content.matchAll(/<draw:object\b[^>]*>/g)].map((m) => m[0]);
  return objects
    .map((tag) => {
      const ranges = /draw:notify-on-update-of-ranges="([^"]*)"/.exec(tag)?.[1] ?? '';
      const href = /xlink:href="\.\/([^"]*)"/.exec(tag)?.[1];
      const kind = href ? /<chart:chart\b[^>]*chart:class="chart:(\w+)"/.exec(unzip(`${href}/content.xml`))?.[1] : undefined;
      return `${kind} ${ranges}`;
    })
    .sort();
}

test('a workbook with three charts from another program, saved as .xlsx by the app, keeps its three charts for LibreOffice', async (t) => {
  const corpus = path.resolve(process.env.TOVALS_SHARED_DIR ?? path.join(ROOT, '..', 'shared'), 'corpus/xlsx/poi__WithThreeCharts.xlsx');
  if (!fs.existsSync(corpus)) return t.skip(`${corpus} is not here`);
  const source = path.join(driver.home, 'three charts.xlsx');
  fs.copyFileSync(corpus, source);
  const saved = path.join(driver.home, 'saved by tovals.xlsx');
  await session.waitFor(`document.documentElement.dataset.tovalsEngine === 'ready'`, 60000);
  // Loaded without the controller: the scrolled workbook above would ask about unsaved changes first.
  const opened = await session.run(
    `const t = window.__tovals; return await t.operations.loadWorkbookFromPath(t.handle.univer, t.handle.univerAPI, args[0]);`,
    [source],
  );
  assert.equal(opened, true);
  // Its charts are on the second and third sheets.
  await session.waitFor(
    `window.__tovals.handle.univerAPI.getActiveWorkbook().getSheets().map((s) => s.getSheetName()).join() === 'Sheet1,Sheet2,Sheet3'`,
    60000,
  );
  await session.execute(`window.__tovals.handle.univerAPI.getActiveWorkbook().getSheetByName('Sheet2').activate();`);
  await session.waitFor(`document.querySelectorAll('.chart-placeholder').length === 2`, 30000);
  await new Promise((resolve) => setTimeout(resolve, 1000));
  screenPixels('app-drawings-three-charts.png');
  const written = await session.run(
    `const t = window.__tovals; return await t.operations.saveWorkbookToPath(t.handle.univerAPI, args[0]);`,
    [saved],
  );
  assert.deepEqual(written, { ok: true, path: saved });

  const outDir = fs.mkdtempSync(path.join(driver.home, 'lo-'));
  // As LibreOffice reads the original file (it calls a pie a circle).
  assert.deepEqual(chartsSeenByLibreOffice(saved, outDir), [
    'area Sheet1.E1:Sheet1.E6 Sheet1.D1:Sheet1.D6',
    'circle Sheet1.B1:Sheet1.B6',
    'line Sheet1.A1:Sheet1.A6 Sheet1.B1:Sheet1.B6',
  ]);
});
