// Conditional formats and validations through the app's own save path: workbooks written by other
// programs are opened and saved again with every rule and validation they had, the batch converter
// writes the same workbook from the app's .tovals as the app's Save As, and the quick rules' shapes
// reach the file as the file's kinds and come back as the same rules.
// Run after the UI build: node --test tests/e2e/page/cf-fidelity.test.mjs
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { REPO_ROOT, UI_DIR } from '../support/built-page.mjs';
import { chooseMenu, openEditor, startBrowser, waitForState } from '../support/editor-page.mjs';
import { zipEntries } from '../support/zip-entries.mjs';

// The converter built beside the page (build/bin for build/ui); TOVALS_BIN_DIR names another.
const CONVERT = path.join(process.env.TOVALS_BIN_DIR ? path.resolve(REPO_ROOT, process.env.TOVALS_BIN_DIR) : path.join(UI_DIR, '..', 'bin'), 'tovals-convert');
const CORPUS = path.join(process.env.TOVALS_SHARED_DIR ?? path.join(REPO_ROOT, '..', 'shared'), 'corpus', 'xlsx');
const FIXTURES = path.join(REPO_ROOT, 'tests', 'corpus', 'fixtures');

// Worksheet part names in tab order.
function sheetParts(entries) {
  const workbook = entries.get('xl/workbook.xml').toString('utf8');
  const rels = entries.get('xl/_rels/workbook.xml.rels').toString('utf8');
  const targets = new Map([...rels.matchAll(/<Relationship\b[^>]*>/g)].map(([tag]) => [/Id="([^"]*)"/.exec(tag)?.[1], /Target="([^"]*)"/.exec(tag)?.[1]]));
  return [...workbook.matchAll(/<(?:\w+:)?sheet\b[^>]*>/g)]
    .map(([tag]) => targets.get(/r:id="([^"]*)"/.exec(tag)?.[1] ?? ''))
    .filter(Boolean)
    .map((target) => (target.startsWith('/') ? target.slice(1) : path.posix.normalize(`xl/${target}`)));
}

// Some writers name a kind after its operator; the schema's name counts.
const kindOf = (type) => (type === 'notContains' ? 'notContainsText' : type);

const MAIN_NS = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main';
const X14_NS = 'http://schemas.microsoft.com/office/spreadsheetml/2009/9/main';

// The prefixes a part binds to `uri` ('' for the default namespace): other writers spell the main
// namespace "x:" and the extension's under any name.
const prefixesOf = (xml, uri) => new Set([...xml.matchAll(/xmlns(?::([\w.-]+))?="([^"]*)"/g)].filter((m) => m[2] === uri).map((m) => m[1] ?? ''));

// Start tags of `local` with the prefix each was written with.
const tagsOf = (xml, local) => [...xml.matchAll(new RegExp(`<(?:([\\w.-]+):)?${local}\\b[^>]*>`, 'g'))].map(([tag, prefix]) => ({ tag, prefix: prefix ?? '' }));
const attribute = (tag, name) => new RegExp(`\\s${name}="([^"]*)"`).exec(tag)?.[1];

// Rules and validations by sheet and kind; an extension rule no main rule links to counts on its own.
function census(bytes) {
  const entries = zipEntries(bytes);
  const counts = {};
  const add = (key) => (counts[key] = (counts[key] ?? 0) + 1);
  sheetParts(entries).forEach((part, position) => {
    const xml = entries.get(part)?.toString('utf8') ?? '';
    const main = prefixesOf(xml, MAIN_NS);
    const x14 = prefixesOf(xml, X14_NS);
    const linked = new Set(
      [...xml.matchAll(/<(?:([\w.-]+):)?id>([^<]*)<\/(?:[\w.-]+:)?id>/g)].filter((m) => x14.has(m[1] ?? '')).map((m) => m[2].trim()),
    );
    for (const { tag, prefix } of tagsOf(xml, 'cfRule')) {
      if (main.has(prefix)) add(`${position} cf:${kindOf(attribute(tag, 'type'))}`);
      else if (x14.has(prefix) && !linked.has(attribute(tag, 'id'))) add(`${position} cf:${attribute(tag, 'type')}`);
    }
    for (const { tag, prefix } of tagsOf(xml, 'dataValidation')) {
      if (main.has(prefix) || x14.has(prefix)) add(`${position} dv:${attribute(tag, 'type') ?? 'none'}`);
    }
  });
  return counts;
}

let started;
let editor;
let work;
let files;

before(async () => {
  started = await startBrowser();
  editor = await openEditor(started);
  work = mkdtempSync(path.join(os.tmpdir(), 'tovals-cf-'));
  files = fixtures();
});

after(async () => {
  await editor?.context.close();
  await started?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

// Workbooks with every kind, written by libxlsxwriter and ExcelJS here, and the corpus's rule-heavy ones.
function fixtures() {
  const made = [];
  try {
    execFileSync('cc', [path.join(FIXTURES, 'rules_libxlsxwriter.c'), '-lxlsxwriter', '-o', path.join(work, 'make-lxw')]);
    execFileSync(path.join(work, 'make-lxw'), [path.join(work, 'libxlsxwriter.xlsx')]);
    made.push(path.join(work, 'libxlsxwriter.xlsx'));
  } catch (error) {
    assert.fail(`the libxlsxwriter fixture could not be made: ${error.message}`);
  }
  execFileSync(process.execPath, [path.join(FIXTURES, 'rules_exceljs.mjs'), path.join(work, 'exceljs.xlsx')], { cwd: REPO_ROOT });
  made.push(path.join(work, 'exceljs.xlsx'));
  for (const name of ['poi__ConditionalFormattingSamples.xlsx', 'poi__NewStyleConditionalFormattings.xlsx', 'lo__complex_icon_set.xlsx',
    'cx__CFDataBars.xlsx', 'poi__DataValidationEvaluations.xlsx', 'cx__DataValidation.xlsx', 'cx__ValidationWithSheetReference.xlsx']) {
    if (existsSync(path.join(CORPUS, name))) made.push(path.join(CORPUS, name));
  }
  return made;
}

async function openFile(diskPath) {
  editor.host.openAnswers.push(diskPath);
  await chooseMenu(editor.page, 'file', 'open');
  await waitForState(editor.page, { currentPath: diskPath, dirty: false });
  await editor.page.waitForFunction(() => !window.__tovals.controller.getState().busy);
}

async function saveAs(diskPath) {
  editor.host.saveAnswers.push(diskPath);
  await chooseMenu(editor.page, 'file', 'save-as');
  await waitForState(editor.page, { currentPath: diskPath, dirty: false });
  await editor.page.waitForFunction(() => !window.__tovals.controller.getState().busy);
  return editor.host.file(diskPath);
}

describe('rules and validations through the app', () => {
  test('Open then Save As .xlsx keeps every rule and validation of every sheet', { timeout: 400_000 }, async (t) => {
    for (const file of files) {
      const name = path.basename(file);
      editor.host.putFile(`/in/${name}`, readFileSync(file));
      await openFile(`/in/${name}`);
      const saved = await saveAs(`/out/${name}`);
      const before = census(readFileSync(file));
      const afterSave = census(saved);
      const total = Object.values(before).reduce((sum, n) => sum + n, 0);
      const kept = Object.entries(before).reduce((sum, [key, n]) => sum + Math.min(n, afterSave[key] ?? 0), 0);
      t.diagnostic(`${name}: ${kept}/${total} kept`);
      assert.deepEqual(afterSave, before, name);
    }
  });

  test("tovals-convert of the app's .tovals writes the same workbook as the app's Save As", { timeout: 200_000 }, async () => {
    assert.ok(existsSync(CONVERT), `${CONVERT} is missing: build the engine first`);
    // Rules of every kind from the corpus, and validations of every type from the libxlsxwriter file.
    const corpusRules = path.join(CORPUS, 'poi__ConditionalFormattingSamples.xlsx');
    const sources = [existsSync(corpusRules) ? corpusRules : path.join(work, 'exceljs.xlsx'), path.join(work, 'libxlsxwriter.xlsx')];
    for (const [index, source] of sources.entries()) {
      const name = path.basename(source);
      editor.host.putFile(`/in/same-${index}.xlsx`, readFileSync(source));
      await openFile(`/in/same-${index}.xlsx`);
      const native = await saveAs(`/out/same-${index}.tovals`);
      const appXlsx = zipEntries(await saveAs(`/out/same-${index}.xlsx`));
      const tovalsPath = path.join(work, `same-${index}.tovals`);
      const convertedPath = path.join(work, `same-${index}.xlsx`);
      writeFileSync(tovalsPath, native);
      execFileSync(CONVERT, [tovalsPath, convertedPath], { timeout: 60_000 });
      const converted = zipEntries(readFileSync(convertedPath));
      // Every part the writer owns; the document properties carry the time of writing.
      const owned = [...appXlsx.keys()].filter((part) => !part.startsWith('docProps/'));
      assert.deepEqual([...converted.keys()].filter((part) => !part.startsWith('docProps/')), owned, name);
      for (const part of owned) assert.equal(converted.get(part).toString('utf8'), appXlsx.get(part).toString('utf8'), `${name}: ${part}`);
      assert.deepEqual(census(readFileSync(convertedPath)), census(readFileSync(source)), `${name} through tovals-convert`);
    }
  });

  test("the quick rules' shapes reach the file as top 10, duplicate values and text contains, and come back", { timeout: 120_000 }, async () => {
    await chooseMenu(editor.page, 'file', 'new-workbook');
    await waitForState(editor.page, { currentPath: null });
    await editor.page.evaluate(() => {
      const sheet = window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet();
      const range = { startRow: 0, endRow: 9, startColumn: 0, endColumn: 0 };
      const style = { bg: { rgb: '#ffeb9c' }, cl: { rgb: '#9c5700' }, bl: 1 };
      const rule = (cfId, body) => sheet.addConditionalFormattingRule({ ranges: [range], cfId, stopIfTrue: false, rule: { type: 'highlightCell', style, ...body } });
      rule('cf-top10-1-1', { subType: 'rank', isBottom: false, isPercent: false, value: 10 });
      rule('cf-dup-1-2', { subType: 'duplicateValues' });
      rule('cf-text-1-3', { subType: 'text', operator: 'containsText', value: 'late' });
    });
    const saved = await saveAs('/out/quick.xlsx');
    const sheet = zipEntries(saved).get('xl/worksheets/sheet1.xml').toString('utf8');
    for (const written of ['<cfRule type="top10" dxfId="', '<cfRule type="duplicateValues" dxfId="', '<cfRule type="containsText" dxfId="']) {
      assert.ok(sheet.includes(written), `${written} in ${sheet}`);
    }
    // Quotes in the formula's text may be written as they are or as entities.
    assert.match(sheet, /operator="containsText" text="late"><formula>NOT\(ISERROR\(SEARCH\((?:"|&quot;)late(?:"|&quot;),A1\)\)\)<\/formula>/);
    const styles = zipEntries(saved).get('xl/styles.xml').toString('utf8');
    assert.match(styles, /<dxf><font><b\/><color rgb="FF9C5700"\/><\/font><fill><patternFill><bgColor rgb="FFFFEB9C"\/><\/patternFill><\/fill><\/dxf>/);

    await openFile('/out/quick.xlsx');
    const back = await editor.page.evaluate(() =>
      window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getConditionalFormattingRules()
        .map(({ rule }) => ({ subType: rule.subType, value: rule.value, operator: rule.operator, bg: rule.style?.bg?.rgb })),
    );
    const sorted = back.sort((a, b) => a.subType.localeCompare(b.subType));
    assert.deepEqual(sorted, [
      { subType: 'duplicateValues', value: undefined, operator: undefined, bg: '#ffeb9c' },
      { subType: 'rank', value: 10, operator: undefined, bg: '#ffeb9c' },
      { subType: 'text', value: 'late', operator: 'containsText', bg: '#ffeb9c' },
    ]);
  });

  test('no uncaught errors in the page', () => {
    assert.deepEqual(editor.pageErrors, []);
  });
});
