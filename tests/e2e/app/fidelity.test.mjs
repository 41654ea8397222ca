// What a user makes comes back: in the real app a column is filtered, a list validation, a comment, a
// chart and a picture are added; the workbook is saved as .xlsx and as .tovals, each is opened again
// and everything is as it was; LibreOffice reads the saved .xlsx with the filtered row hidden, the note
// hidden and the chart's series named from the header row.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { PNG } from 'pngjs';
import { OOXML_CHECKER, openApp, closeApp } from '../support/webdriver.mjs';
import { captureWindow } from '../support/grid-image.mjs';

let driver;
let session;

before(async () => {
  ({ driver, session } = await openApp({ scriptTimeout: 120000 }));
});

after(async () => {
  await closeApp({ driver, session });
});

const ROWS = [['Date', 'Sales', 'Costs', 'Region'], [45658, 10, 4, 'North'], [45659, 20, 5, 'South'], [45660, 30, 6, 'East']];

function startingWorkbook() {
  const cellData = {};
  ROWS.forEach((row, r) => {
    cellData[r] = {};
    row.forEach((v, c) => (cellData[r][c] = typeof v === 'number' ? { v, t: 2 } : { v, t: 1 }));
  });
  return { id: 'fidelity', name: 'fidelity', sheetOrder: ['data'], sheets: { data: { id: 'data', name: 'Data', cellData } } };
}

function pictureUrl(width, height) {
  const png = new PNG({ width, height });
  for (let i = 0; i < width * height; i += 1) png.data.set([40, 90, 200, 255], i * 4);
  return `data:image/png;base64,${PNG.sync.write(png).toString('base64')}`;
}

function screenshot(name) {
  fs.mkdirSync('test-results', { recursive: true });
  fs.writeFileSync(path.join('test-results', name), captureWindow('ORVA Tovals'));
}

// Everything the test made, as the open workbook holds it.
async function whatIsThere() {
  return session.run(`
    const api = window.__tovals.handle.univerAPI;
    const sheet = api.getActiveWorkbook().getSheetByName('Data');
    const filter = sheet.getFilter();
    const rule = sheet.getRange('H6').getDataValidation();
    const images = sheet.getImages().map((image) => {
      const record = image._image ?? {};
      return { width: Math.round(record.transform?.width ?? 0), height: Math.round(record.transform?.height ?? 0),
               from: record.sheetTransform?.from, to: record.sheetTransform?.to };
    });
    const drawings = window.__tovals.handle.drawingBridge?.serializeDrawings?.() ?? null;
    return {
      filterRange: filter ? filter.getRange().getA1Notation() : null,
      criteria: filter ? filter.getColumnFilterCriteria(3) ?? null : null,
      filteredOut: filter ? filter.getFilteredOutRows() : null,
      validation: rule ? { type: rule.getCriteriaType(), allowBlank: rule.getAllowBlank?.() ?? rule.rule?.allowBlank, values: rule.getCriteriaValues() } : null,
      comment: document.querySelector('.comment-overlay__cell[data-ref="B2"]') !== null,
      charts: [...document.querySelectorAll('.chart-placeholder')].map((box) => {
        const rect = box.getBoundingClientRect();
        return [Math.round(rect.width), Math.round(rect.height)];
      }),
      images,
    };`);
}

test('a filter, a validation, a comment, a chart and a picture made here survive .xlsx and .tovals', async () => {
  const folder = path.join(driver.home, 'fidelity');
  fs.mkdirSync(folder, { recursive: true });
  const start = path.join(folder, 'start.tovals');
  fs.writeFileSync(start, JSON.stringify(startingWorkbook()));
  await session.waitFor(`document.documentElement.dataset.tovalsEngine === 'ready'`, 90000);
  await session.execute(`void window.__tovals.controller.doOpen(arguments[0]);`, [start]);
  await session.waitFor(`window.__tovals.handle.univerAPI.getActiveWorkbook()?.getActiveSheet().getRange('D4').getValue() === 'East'`, 90000);

  // Filter Region to North and East; a list validation over H6:H9; a comment on B2.
  await session.run(`
    const sheet = window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet();
    const filter = sheet.getRange('A1:D4').createFilter();
    filter.setColumnFilterCriteria(3, { colId: 3, filters: { filters: ['North', 'East'] } });
    const api = window.__tovals.handle.univerAPI;
    sheet.getRange('H6:H9').setDataValidation(api.newDataValidation().requireValueInList(['Yes', 'No']).build());
    sheet.setActiveRange(sheet.getRange('B2'));
    window.dispatchEvent(new Event('tovals:insert-comment-request'));
    for (let i = 0; i < 50 && !document.querySelector('.comment-dialog'); i++) await new Promise((r) => setTimeout(r, 100));`);
  await session.run(`
    const set = (field, value) => {
      Object.getOwnPropertyDescriptor(Object.getPrototypeOf(field), 'value').set.call(field, value);
      field.dispatchEvent(new Event('input', { bubbles: true }));
    };
    set(document.querySelector('.comment-dialog textarea'), 'Check this figure');
    await new Promise((r) => setTimeout(r, 200));
    document.querySelector('.comment-dialog__button--primary').click();
    for (let i = 0; i < 50 && document.querySelector('.comment-dialog'); i++) await new Promise((r) => setTimeout(r, 100));`);

  // Insert > Chart... over A1:C4, and a 200 x 100 picture at J12, clear of the chart.
  await session.run(`
    const t = window.__tovals;
    const sheet = t.handle.univerAPI.getActiveWorkbook().getActiveSheet();
    sheet.setActiveRange(sheet.getRange('A1:C4'));
    t.controller.openInsertChartDialog();
    await new Promise((r) => setTimeout(r, 300));
    t.controller.applyChart({ chartType: 'bar', title: '', range: 'A1:C4' });
    await sheet.insertImage(args[0], 9, 11);`, [pictureUrl(200, 100)]);
  await session.waitFor(`document.querySelectorAll('.chart-placeholder').length === 1 &&
    window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getImages().length === 1`, 30000);
  await new Promise((r) => setTimeout(r, 1000));
  const made = await whatIsThere();
  screenshot('app-fidelity-made.png');
  assert.deepEqual(made.filteredOut, [2], `the filter hides South's row: ${JSON.stringify(made)}`);
  assert.equal(made.images[0].width, 200);

  const xlsx = path.join(folder, 'made here.xlsx');
  const tovals = path.join(folder, 'made here.tovals');
  for (const file of [xlsx, tovals]) {
    const written = await session.run(`return await window.__tovals.operations.saveWorkbookToPath(window.__tovals.handle.univerAPI, args[0]);`, [file]);
    assert.deepEqual(written, { ok: true, path: file });
  }

  fs.mkdirSync('test-results', { recursive: true });
  for (const file of [xlsx, tovals]) fs.copyFileSync(file, path.join('test-results', `fidelity-${path.basename(file).replace(/ /g, '-')}`));

  // The .xlsx opened and saved as .tovals: the file's pictures through the native format.
  const again = path.join(folder, 'from xlsx.tovals');
  for (const file of [tovals, xlsx, again]) {
    if (file === again) {
      const written = await session.run(`return await window.__tovals.operations.saveWorkbookToPath(window.__tovals.handle.univerAPI, args[0]);`, [again]);
      assert.deepEqual(written, { ok: true, path: again });
    }
    const opened = await session.run(
      `const t = window.__tovals; return await t.operations.loadWorkbookFromPath(t.handle.univer, t.handle.univerAPI, args[0]);`,
      [file],
    );
    assert.equal(opened, true, `${file} opens`);
    await session.waitFor(`window.__tovals.handle.univerAPI.getActiveWorkbook()?.getActiveSheet().getImages().length === 1 &&
      document.querySelectorAll('.chart-placeholder').length === 1`, 60000);
    await new Promise((r) => setTimeout(r, 1000));
    const back = await whatIsThere();
    screenshot(`app-fidelity-reopened-${path.basename(file).replace(/\W+/g, '-')}.png`);
    const name = path.basename(file);
    assert.equal(back.filterRange, 'A1:D4', `${name}: the filter's range`);
    assert.deepEqual(back.criteria?.filters?.filters, ['North', 'East'], `${name}: the filter's values`);
    assert.deepEqual(back.filteredOut, [2], `${name}: the same row filtered out`);
    assert.equal(back.validation?.allowBlank === false, false, `${name}: blanks stay valid (${JSON.stringify(back.validation)})`);
    assert.ok(back.comment, `${name}: the comment`);
    assert.deepEqual(back.charts, made.charts, `${name}: the chart, at its size`);
    assert.deepEqual([back.images[0].width, back.images[0].height], [200, 100], `${name}: the picture's size ${JSON.stringify(back.images)}`);
    assert.deepEqual(back.images[0].from, made.images[0].from, `${name}: the picture's anchor`);
  }

  // LibreOffice's reading of the saved .xlsx.
  const out = path.join(folder, 'lo');
  execFileSync('soffice', [`-env:UserInstallation=file://${path.join(driver.home, 'lo-profile')}`, '--headless', '--convert-to', 'ods', '--outdir', out, xlsx],
    { timeout: 180000, stdio: 'ignore' });
  const ods = path.join(out, 'made here.ods');
  const unzip = (member) => execFileSync('unzip', ['-p', ods, member], { maxBuffer: 64 << 20 }).toString();
  const content = unzip('content.xml');
  const rows = [...content.matchAll(/<table:table-row\b[^>]*>/g)].map((m) => m[0]);
  assert.match(rows[2], /table:visibility="filter"/, 'row 3 is hidden by the filter');
  assert.ok(!/table:visibility/.test(rows[1]) && !/table:visibility/.test(rows[3]), 'the other rows are shown');
  assert.match(content, /<table:database-range[^>]*table:display-filter-buttons="true"/);
  const notes = [...content.matchAll(/<office:annotation\b[^>]*>/g)].map((m) => m[0]);
  assert.equal(notes.length, 1);
  assert.ok(!/office:display="true"/.test(notes[0]), 'the note is hidden until pointed at');
  const object = /xlink:href="\.\/(Object \d+)"/.exec(content)?.[1];
  const series = [...unzip(`${object}/content.xml`).matchAll(/<chart:series\b[^>]*chart:label-cell-address="([^"]*)"/g)].map((m) => m[1]);
  assert.deepEqual(series, ['Data.B1:Data.B1', 'Data.C1:Data.C1']);
});

function circlePng(size) {
  const png = new PNG({ width: size, height: size });
  const middle = (size - 1) / 2;
  for (let y = 0; y < size; y += 1) {
    for (let x = 0; x < size; x += 1) {
      const inside = (x - middle) ** 2 + (y - middle) ** 2 < (size / 2 - 1) ** 2;
      png.data.set(inside ? [200, 40, 40, 255] : [255, 255, 255, 0], (y * size + x) * 4);
    }
  }
  return PNG.sync.write(png);
}

// Each picture of a sheet as drawn (its transform) and as anchored; the sheet's first chart as the
// window describes it.
async function sheetDrawings(name) {
  return session.run(`
    const book = window.__tovals.handle.univerAPI.getActiveWorkbook();
    const sheet = book.getSheetByName(args[0]);
    sheet.activate();
    for (let i = 0; i < 50 && book.getActiveSheet().getSheetName() !== args[0]; i++) await new Promise((r) => setTimeout(r, 100));
    await new Promise((r) => setTimeout(r, 800));
    const pictures = sheet.getImages().map((image) => {
      const record = image._image ?? {};
      return { width: Math.round(record.transform?.width ?? 0), height: Math.round(record.transform?.height ?? 0),
               from: record.sheetTransform?.from, to: record.sheetTransform?.to };
    });
    const chart = document.querySelector('.chart-placeholder canvas');
    return { pictures, chart: chart ? chart.getAttribute('aria-label') : null };`, [name]);
}

// The width and height a picture's anchor covers on columns and rows of one size each.
function anchorSpan(picture, columnWidth, rowHeight) {
  const { from, to } = picture;
  return [
    (to.column - from.column) * columnWidth + to.columnOffset - from.columnOffset,
    (to.row - from.row) * rowHeight + to.rowOffset - from.rowOffset,
  ];
}

test('pictures and a date chart from another program keep their look through .tovals and .xlsx', async () => {
  const folder = path.join(driver.home, 'fidelity-files');
  fs.mkdirSync(folder, { recursive: true });
  const picture = path.join(folder, 'circle.png');
  fs.writeFileSync(picture, circlePng(200));
  const maker = path.join(folder, 'make');
  execFileSync('cc', [path.join(process.cwd(), 'tests/corpus/fixtures/pictures_dates_libxlsxwriter.c'), '-lxlsxwriter', '-o', maker]);
  const source = path.join(folder, 'from elsewhere.xlsx');
  execFileSync(maker, [picture, source]);
  const converted = path.join(folder, 'converted.tovals');
  execFileSync(path.join(process.cwd(), 'build/bin/tovals-convert'), [source, converted]);
  const saved = path.join(folder, 'saved here.tovals');
  const savedXlsx = path.join(folder, 'saved here.xlsx');

  const open = async (file) => {
    const opened = await session.run(
      `const t = window.__tovals; return await t.operations.loadWorkbookFromPath(t.handle.univer, t.handle.univerAPI, args[0]);`, [file]);
    assert.equal(opened, true, `${file} opens`);
    await session.waitFor(`window.__tovals.handle.univerAPI.getActiveWorkbook()?.getSheetByName('Plain')?.getImages().length === 1 &&
      document.querySelectorAll('.chart-placeholder').length === 1`, 60000);
    await new Promise((r) => setTimeout(r, 1000));
  };
  const save = async (file) => {
    const written = await session.run(`return await window.__tovals.operations.saveWorkbookToPath(window.__tovals.handle.univerAPI, args[0]);`, [file]);
    assert.deepEqual(written, { ok: true, path: file });
  };

  // Opened from the file, from its conversion, saved here and opened again (both forms, twice over).
  // Each is saved before its other sheets are shown: the component lays out a picture of a sheet not
  // yet drawn from the anchor it was given, so a file's anchor must already fit this grid.
  const steps = [
    ['the file', source, null],
    ['its conversion', converted, saved],
    ['saved here as .tovals', saved, savedXlsx],
    ['saved here as .xlsx', savedXlsx, saved],
    ['saved again as .tovals', saved, null],
  ];
  for (const [label, file, next] of steps) {
    await open(file);
    if (next) await save(next);
    const plain = await sheetDrawings('Plain');
    screenshot(`app-fidelity-pictures-${label.replace(/\W+/g, '-')}.png`);
    const sized = await sheetDrawings('Sized');
    const later = await sheetDrawings('Later');
    screenshot(`app-fidelity-pictures-${label.replace(/\W+/g, '-')}-later.png`);
    const sizes = await session.run(`
      const book = window.__tovals.handle.univerAPI.getActiveWorkbook();
      const plain = book.getSheetByName('Plain'), later = book.getSheetByName('Later');
      return { plain: [plain.getColumnWidth(1), plain.getRowHeight(1)], later: [later.getColumnWidth(1), later.getRowHeight(1)] };`);
    const what = `${label}: ${JSON.stringify({ plain, sized, later, sizes })}`;
    assert.deepEqual(plain.pictures.map((p) => [p.width, p.height]), [[200, 200]], what);
    assert.deepEqual(sized.pictures.map((p) => [p.width, p.height]).sort(), [[200, 200], [300, 100]], what);
    assert.deepEqual(later.pictures.map((p) => [p.width, p.height]), [[200, 200]], what);
    // The anchor agrees with the size on this grid, so the next open lays the picture out the same.
    assert.deepEqual(anchorSpan(plain.pictures[0], ...sizes.plain).map(Math.round), [200, 200], what);
    assert.deepEqual(anchorSpan(later.pictures[0], ...sizes.later).map(Math.round), [200, 200], what);
    assert.match(plain.chart ?? '', /over 2024-01-15, 2024-01-16, 2024-01-17/, what);
  }
  // libxlsxwriter locks each picture's proportions; the saved file still does.
  const drawingParts = execFileSync('unzip', ['-Z1', savedXlsx]).toString().split('\n').filter((name) => /^xl\/drawings\/drawing\d+\.xml$/.test(name));
  const locks = drawingParts.map((name) => execFileSync('unzip', ['-p', savedXlsx, name]).toString())
    .map((xml) => [(xml.match(/<xdr:pic>/g) ?? []).length, (xml.match(/<a:picLocks noChangeAspect="1"\/>/g) ?? []).length]);
  assert.deepEqual(locks.filter(([pictures]) => pictures > 0).map(([pictures, locked]) => pictures === locked), [true, true, true], JSON.stringify(locks));
  for (const file of [converted, saved, savedXlsx]) fs.copyFileSync(file, path.join('test-results', `fidelity-pictures-${path.basename(file).replace(/ /g, '-')}`));

  // A chart inserted here over the dates writes its categories with their cells' format; the file's own
  // chart goes back as its writer made it.
  await open(savedXlsx);
  await session.run(`
    const t = window.__tovals;
    const sheet = t.handle.univerAPI.getActiveWorkbook().getSheetByName('Plain');
    sheet.activate();
    await new Promise((r) => setTimeout(r, 500));
    sheet.setActiveRange(sheet.getRange('A10:B13'));
    t.controller.openInsertChartDialog();
    await new Promise((r) => setTimeout(r, 300));
    t.controller.applyChart({ chartType: 'line', title: '', range: 'A10:B13' });`);
  await session.waitFor(`document.querySelectorAll('.chart-placeholder').length === 2`, 30000);
  const labels = await session.run(`return [...document.querySelectorAll('.chart-placeholder canvas')].map((c) => c.getAttribute('aria-label'));`);
  for (const label of labels) assert.match(label ?? '', /over 2024-01-15, 2024-01-16, 2024-01-17/, JSON.stringify(labels));
  const again = path.join(folder, 'two charts.xlsx');
  await save(again);
  const charts = execFileSync('unzip', ['-Z1', again]).toString().split('\n').filter((name) => /^xl\/charts\/chart\d+\.xml$/.test(name));
  assert.equal(charts.length, 2);
  const original = execFileSync('unzip', ['-p', source, 'xl/charts/chart1.xml']).toString();
  const written = charts.map((name) => execFileSync('unzip', ['-p', again, name]).toString());
  assert.equal(written.filter((xml) => xml === original).length, 1, 'the file\'s chart as it came');
  const built = written.find((xml) => xml !== original);
  assert.match(built, /<c:cat><c:numRef><c:f>[^<]*\$A\$11:\$A\$13<\/c:f><c:numCache><c:formatCode>yyyy-mm-dd<\/c:formatCode>/, built);
});

test('icon and colour filters from a file are kept, with the rows they hide, through .xlsx and .tovals', async () => {
  const folder = path.join(driver.home, 'fidelity-filters');
  fs.mkdirSync(folder, { recursive: true });
  const source = path.join(folder, 'filters.xlsx');
  execFileSync('python3', [path.join(process.cwd(), 'tests/corpus/fixtures/filters_icon_colour.py'), source]);
  const xlsx = path.join(folder, 'filters saved.xlsx');
  const tovals = path.join(folder, 'filters saved.tovals');
  const hidden = [1, 3, 5, 6];

  const openAndRead = async (file) => {
    const opened = await session.run(
      `const t = window.__tovals; return await t.operations.loadWorkbookFromPath(t.handle.univer, t.handle.univerAPI, args[0]);`, [file]);
    assert.equal(opened, true, `${file} opens`);
    await session.waitFor(`window.__tovals.handle.univerAPI.getActiveWorkbook()?.getActiveSheet().getRange('A7').getValue() === 'Clips'`, 60000);
    await new Promise((r) => setTimeout(r, 1000));
    return session.run(`
      const filter = window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getFilter();
      return filter ? { range: filter.getRange().getA1Notation(), out: filter.getFilteredOutRows() } : null;`);
  };

  for (const [file, next] of [[source, xlsx], [xlsx, tovals], [tovals, null]]) {
    const filter = await openAndRead(file);
    screenshot(`app-fidelity-filters-${path.basename(file).replace(/\W+/g, '-')}.png`);
    assert.deepEqual(filter, { range: 'A1:B7', out: hidden }, `${path.basename(file)}: the filter and the rows it hides`);
    if (next) {
      const written = await session.run(`return await window.__tovals.operations.saveWorkbookToPath(window.__tovals.handle.univerAPI, args[0]);`, [next]);
      assert.deepEqual(written, { ok: true, path: next });
    }
  }

  // The saved .xlsx holds both filters and hides the rows; the checker and LibreOffice take it.
  const sheet = execFileSync('unzip', ['-p', xlsx, 'xl/worksheets/sheet1.xml']).toString();
  assert.match(sheet, /<filterColumn colId="0"><colorFilter dxfId="\d+"\/><\/filterColumn><filterColumn colId="1"><iconFilter iconSet="3Arrows" iconId="2"\/><\/filterColumn>/, sheet);
  if (OOXML_CHECKER) execFileSync('python3', [OOXML_CHECKER, '--quiet', xlsx]);
  const out = path.join(folder, 'lo');
  execFileSync('soffice', [`-env:UserInstallation=file://${path.join(driver.home, 'lo-profile')}`, '--headless', '--convert-to', 'ods', '--outdir', out, xlsx],
    { timeout: 180000, stdio: 'ignore' });
  const content = execFileSync('unzip', ['-p', path.join(out, 'filters saved.ods'), 'content.xml'], { maxBuffer: 64 << 20 }).toString();
  const rows = [...content.matchAll(/<table:table-row\b[^>]*>/g)].map((m) => /table:visibility="filter"/.test(m[0]));
  assert.deepEqual(rows.slice(0, 7), [false, true, false, true, false, true, true], 'LibreOffice hides the same rows');
  assert.match(content, /<table:filter-condition[^>]*table:value="#ffff00"[^>]*table:field-number="0"/, 'the colour filter reads yellow');
});
