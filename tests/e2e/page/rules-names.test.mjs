// Quick conditional-format rules, Data > Validation... and Data > Remove Duplicates, the Name Manager
// and sheet protection, driven through the menus of the built page, with the grid's pixels and the
// written files checked. Run after the UI build: node --test tests/e2e/page/rules-names.test.mjs
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import { createHash } from 'node:crypto';
import {
  cellValues,
  chooseMenu,
  clickCell,
  controllerState,
  dialogNamed,
  openEditor,
  openFlyout,
  startBrowser,
  until,
  waitForState,
} from '../support/editor-page.mjs';
import { xlsxPart } from '../support/zip-entries.mjs';

// A case that hangs (a frozen page) fails alone instead of holding the whole run.
const CASE_TIMEOUT_MS = 120_000;

let started;
let editor;
let page;
let host;

before(async () => {
  started = await startBrowser();
  editor = await openEditor(started);
  ({ page, host } = editor);
});

after(async () => {
  await editor?.context.close();
  await started?.close();
});

// Every test starts on a blank, clean workbook. A case that left changes unsaved gets New's
// "Unsaved Changes" question, answered Don't Save: New waits for that answer, so the hook must not
// wait for New itself before answering. The hook is bounded like a case, since a hook has no limit
// of its own and one that waits forever stops the whole file.
beforeEach(async () => {
  // New is ignored while the last save is still finishing.
  await page.waitForFunction(() => !window.__tovals.controller.getState().busy);
  const { dirty } = await controllerState(page);
  const newDone = page.evaluate(() => window.__tovals.controller.doNew());
  if (dirty) {
    const question = dialogNamed(page, 'Unsaved Changes');
    await question.getByRole('button', { name: "Don't Save" }).click();
    await question.waitFor({ state: 'detached' });
  }
  await newDone;
  await waitForState(page, { dirty: false, currentPath: null });
  editor.alerts.length = 0;
}, { timeout: CASE_TIMEOUT_MS });

function setValues(a1, rows) {
  return page.evaluate(
    ([ref, values]) => window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange(ref).setValues(values),
    [a1, rows],
  );
}

async function selectRange(from, to) {
  await clickCell(page, from);
  if (to && to !== from) {
    await page.keyboard.down('Shift');
    await clickCell(page, to);
    await page.keyboard.up('Shift');
  }
  const want = to && to !== from ? `${from}:${to}` : from;
  await page.waitForFunction(
    (ref) => window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getSelection()?.getActiveRange()?.getA1Notation() === ref,
    want,
  );
}

// The colour on screen at a point of a cell, `fx` and `fy` as fractions of its width and height.
async function cellPixel(a1, fx, fy) {
  const point = await page.evaluate(
    ([ref, x, y]) => {
      const canvases = [...document.querySelectorAll('#spreadsheet-host canvas')].map((c) => c.getBoundingClientRect());
      const grid = canvases.sort((a, b) => b.width * b.height - a.width * a.height)[0];
      const rect = window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange(ref).getCellRect();
      return { x: Math.round(grid.x + rect.x + rect.width * x), y: Math.round(grid.y + rect.y + rect.height * y) };
    },
    [a1, fx, fy],
  );
  const shot = await page.screenshot({ clip: { x: point.x, y: point.y, width: 1, height: 1 } });
  const { PNG } = await import('pngjs');
  const png = PNG.sync.read(shot);
  return [png.data[0], png.data[1], png.data[2]];
}

function near(actual, hex, tolerance = 14) {
  const want = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
  return actual.every((value, i) => Math.abs(value - want[i]) <= tolerance);
}

async function expectColour(a1, fx, fy, hex, what) {
  let seen;
  await until(async () => near((seen = await cellPixel(a1, fx, fy)), hex), `${what}: ${a1} drawn ${hex}`).catch(() => {
    assert.fail(`${what}: ${a1} at (${fx}, ${fy}) is rgb(${seen}), expected ${hex}`);
  });
}

async function expectNotColour(a1, fx, fy, hex, what) {
  const seen = await cellPixel(a1, fx, fy);
  assert.ok(!near(seen, hex), `${what}: ${a1} should not be ${hex}, is rgb(${seen})`);
}

async function saveAs(path) {
  host.saveAnswers.push(path);
  await chooseMenu(page, 'file', 'save-as');
  await waitForState(page, { currentPath: path, dirty: false });
  return host.file(path);
}

async function openPath(path) {
  host.openAnswers.push(path);
  await chooseMenu(page, 'file', 'open');
  await waitForState(page, { currentPath: path, dirty: false });
}

function sheetXml(bytes) {
  return xlsxPart(bytes, 'xl/worksheets/sheet1.xml') ?? '';
}

// The active sheet's conditional-format rules as the component keeps them.
function componentRules() {
  return page.evaluate(() => window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getConditionalFormattingRules());
}

async function alertShown(title) {
  const dialog = dialogNamed(page, title);
  await dialog.waitFor();
  const text = await dialog.innerText();
  await dialog.getByRole('button', { name: 'OK' }).click();
  await dialog.waitFor({ state: 'detached' });
  return text;
}

// The standard's spun SHA-512 check, written out here apart from the app's own.
function verifySheetPassword(attributes, password) {
  const attrs = Object.fromEntries([...attributes.matchAll(/(\w+)="([^"]*)"/g)].map((match) => [match[1], match[2]]));
  let hash = createHash('sha512').update(Buffer.from(attrs.saltValue, 'base64')).update(Buffer.from(password, 'utf16le')).digest();
  for (let i = 0; i < Number(attrs.spinCount); i += 1) {
    const counter = Buffer.alloc(4);
    counter.writeUInt32LE(i);
    hash = createHash('sha512').update(hash).update(counter).digest();
  }
  return hash.toString('base64') === attrs.hashValue ? 'match' : 'mismatch';
}

const HIGHLIGHT = '#ffeb9c';
const WHITE = '#ffffff';

describe('quick conditional-format rules', () => {
  // Items of Format > Conditional Formatting, or controller handlers of the context menu's fly-out.
  const menuItem = (slug) => async () => {
    await openFlyout(page, 'format', 'conditional-formatting');
    await page.getByTestId(`menu-item-format-conditional-formatting-${slug}`).click();
  };
  const handler = (name) => () => page.evaluate((call) => window.__tovals.controller[call](), name);

  const cases = [
    {
      label: 'Color Scale (2-color)',
      values: [[1], [2], [3]],
      apply: menuItem('color-scale-2-color'),
      drawn: [['A1', 0.1, 0.2, '#638ec6'], ['A3', 0.1, 0.2, '#ff0000']],
      xml: /<cfRule type="colorScale"[^>]*>[\s\S]*<color rgb="FF638EC6"\/>[\s\S]*<color rgb="FFFF0000"\/>/,
    },
    {
      label: 'Data Bar (blue)',
      values: [[1], [2], [3]],
      apply: menuItem('data-bar-blue'),
      drawn: [['A3', 0.25, 0.5, '#638ec6']],
      xml: /<cfRule type="dataBar"[^>]*>[\s\S]*<color rgb="FF638EC6"\/>/,
    },
    {
      label: 'Highlight Cell > Greater Than...',
      values: [[50], [150], [20]],
      apply: menuItem('highlight-cell-greater-than'),
      drawn: [['A2', 0.1, 0.2, HIGHLIGHT]],
      plain: [['A1', 0.1, 0.2], ['A3', 0.1, 0.2]],
      xml: /<cfRule type="cellIs"[^>]*operator="greaterThan"[^>]*>\s*<formula>100<\/formula>/,
    },
    {
      label: 'Highlight Cell > Less Than...',
      values: [[50], [150], [20]],
      apply: menuItem('highlight-cell-less-than'),
      drawn: [['A3', 0.1, 0.2, HIGHLIGHT]],
      plain: [['A1', 0.1, 0.2]],
      xml: /<cfRule type="cellIs"[^>]*operator="lessThan"[^>]*>\s*<formula>50<\/formula>/,
    },
    {
      label: 'Top 10',
      values: Array.from({ length: 12 }, (_, i) => [i + 1]),
      apply: handler('cfTop10'),
      drawn: [['A3', 0.1, 0.2, HIGHLIGHT], ['A12', 0.1, 0.2, HIGHLIGHT]],
      plain: [['A1', 0.1, 0.2], ['A2', 0.1, 0.2]],
      xml: /<cfRule type="top10"[^>]*rank="10"/,
    },
    {
      label: 'Duplicate Values',
      values: [['x'], ['y'], ['x']],
      apply: handler('cfDuplicateValues'),
      drawn: [['A1', 0.9, 0.2, HIGHLIGHT], ['A3', 0.9, 0.2, HIGHLIGHT]],
      plain: [['A2', 0.9, 0.2]],
      xml: /<cfRule type="duplicateValues"/,
    },
    {
      label: 'Text Contains',
      values: [['hello'], ['world'], ['bell']],
      text: 'ell',
      apply: handler('cfTextContains'),
      drawn: [['A1', 0.9, 0.2, HIGHLIGHT], ['A3', 0.9, 0.2, HIGHLIGHT]],
      plain: [['A2', 0.9, 0.2]],
      xml: /<cfRule type="containsText"[^>]*operator="containsText"[^>]*text="ell"/,
    },
  ];

  for (const rule of cases) {
    test(`${rule.label} is drawn in the grid and written to the sheet`, { timeout: CASE_TIMEOUT_MS }, async () => {
      await setValues(`A1:A${rule.values.length}`, rule.values);
      await selectRange('A1', `A${rule.values.length}`);
      const prompted = [];
      if (rule.text) {
        page.once('dialog', (dialog) => prompted.push(dialog.message()));
        await page.evaluate((answer) => {
          window.prompt = (message) => {
            window.__lastPrompt = message;
            return answer;
          };
        }, rule.text);
      }
      await rule.apply();
      await until(async () => (await componentRules()).length === 1, `the ${rule.label} rule`);
      if (rule.text) {
        assert.equal(
          await page.evaluate(() => window.__lastPrompt),
          'Enter the substring to highlight cells whose text contains it.',
        );
      }
      // The selection's own tint would change the colours: look at the cells unselected.
      await clickCell(page, 'E1');
      for (const [cell, fx, fy, colour] of rule.drawn) await expectColour(cell, fx, fy, colour, rule.label);
      for (const [cell, fx, fy] of rule.plain ?? []) await expectNotColour(cell, fx, fy, HIGHLIGHT, rule.label);

      const record = JSON.parse((await saveAs(`/rules/${rule.label.replace(/\W+/g, '-')}.tovals`)).toString('utf8'));
      const entry = record.resources.find((each) => each.name === 'SHEET_CONDITIONAL_FORMATTING_PLUGIN');
      const stored = Object.values(JSON.parse(entry.data))[0];
      assert.equal(stored.length, 1);
      assert.deepEqual(stored[0].ranges, [{ startRow: 0, endRow: rule.values.length - 1, startColumn: 0, endColumn: 0 }]);
      assert.notEqual(stored[0].rule.type, 'highlightCell', 'the native file keeps the file shape');

      const xml = sheetXml(await saveAs(`/rules/${rule.label.replace(/\W+/g, '-')}.xlsx`));
      assert.match(xml, rule.xml);
      assert.match(xml, /<conditionalFormatting sqref="A1:A\d+">/);
    });
  }

  test('Text Contains with only spaces, and any rule without a sheet selection, adds nothing', { timeout: CASE_TIMEOUT_MS }, async () => {
    await setValues('A1:A2', [['a'], ['b']]);
    await selectRange('A1', 'A2');
    await page.evaluate(() => {
      window.prompt = () => '   ';
    });
    await page.evaluate(() => window.__tovals.controller.cfTextContains());
    await page.evaluate(() => {
      window.prompt = () => null;
    });
    await page.evaluate(() => window.__tovals.controller.cfTextContains());
    assert.equal((await componentRules()).length, 0);
  });

  test('Clear Rules from Selection deletes the rules sharing a row with the selection, whatever their columns', { timeout: CASE_TIMEOUT_MS }, async () => {
    await page.evaluate(() => {
      const sheet = window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet();
      const add = (cfId, startRow, endRow, startColumn) =>
        sheet.addConditionalFormattingRule({
          cfId,
          stopIfTrue: false,
          ranges: [{ startRow, endRow, startColumn, endColumn: startColumn }],
          rule: { type: 'highlightCell', subType: 'number', operator: 'greaterThan', value: 1, style: { bg: { rgb: '#ff0000' } } },
        });
      add('overlaps', 8, 11, 6);
      add('below', 9, 11, 0);
    });
    // Rows 5 to 9.
    await selectRange('A5', 'A9');
    await openFlyout(page, 'format', 'conditional-formatting');
    await page.getByTestId('menu-item-format-conditional-formatting-clear-rules-from-selection').click();
    await until(async () => (await componentRules()).length === 1, 'one rule left');
    assert.deepEqual((await componentRules()).map((rule) => rule.cfId), ['below']);
  });
});

describe('data commands', () => {
  test('Validation... over B2:C4 asks for the values, applies a dropdown to six cells and says so', { timeout: CASE_TIMEOUT_MS }, async () => {
    await selectRange('B2', 'C4');
    await chooseMenu(page, 'data', 'validation');
    const prompt = dialogNamed(page, 'Data Validation');
    await prompt.waitFor();
    assert.match(await prompt.innerText(), /Enter the allowed values separated by commas\./);
    assert.match(await prompt.innerText(), /Example: {2}Yes,No,Maybe/);
    const field = prompt.getByRole('textbox');
    assert.equal(await field.inputValue(), 'Yes,No');
    await field.fill(' Yes , ,No,say "maybe",, ');
    await prompt.getByRole('button', { name: 'Apply' }).click();
    assert.match(await alertShown('Data Validation Applied'), /Dropdown validation applied to 3 row\(s\) × 2 column\(s\) with 3 option\(s\)\./);
    assert.equal((await controllerState(page)).dirty, true);

    const rules = await page.evaluate(() =>
      window.__tovals.handle.univerAPI
        .getActiveWorkbook()
        .getActiveSheet()
        .getDataValidations()
        .map((rule) => ({ ranges: rule.getRanges().map((range) => range.getA1Notation()), values: rule.getCriteriaValues() })),
    );
    assert.equal(rules.length, 1);
    assert.deepEqual(rules[0].ranges, ['B2:C4']);
    const bytes = await saveAs('/data/validation.xlsx');
    const xml = sheetXml(bytes).replace(/&quot;/g, '"');
    assert.match(xml, /<dataValidation [^>]*sqref="B2:C4"[^>]*>\s*<formula1>"Yes,No,say ""maybe"""<\/formula1>/);
    assert.match(xml, /<dataValidation [^>]*type="list"/);
  });

  test('Validation... with only commas says "No Values" and adds nothing; Cancel adds nothing', { timeout: CASE_TIMEOUT_MS }, async () => {
    await selectRange('A1', 'A3');
    await chooseMenu(page, 'data', 'validation');
    const prompt = dialogNamed(page, 'Data Validation');
    await prompt.getByRole('textbox').fill(' , ,, ');
    await prompt.getByRole('button', { name: 'Apply' }).click();
    assert.match(await alertShown('No Values'), /Provide at least one non-empty value\./);
    await chooseMenu(page, 'data', 'validation');
    await dialogNamed(page, 'Data Validation').getByRole('button', { name: 'Cancel' }).click();
    const count = await page.evaluate(() => window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getDataValidations().length);
    assert.equal(count, 0);
  });

  test('Remove Duplicates clears the later copy of a row, one undo step per row', { timeout: CASE_TIMEOUT_MS }, async () => {
    await setValues('A1:B6', [['h', 'k'], ['a', 1], ['b', 2], ['c', 3], ['a', 1], ['b', 2]]);
    await selectRange('A1', 'B6');
    await chooseMenu(page, 'data', 'remove-duplicates');
    const confirm = dialogNamed(page, 'Remove Duplicates');
    await confirm.waitFor();
    assert.match(await confirm.innerText(), /Found 2 duplicate row\(s\) in the selection \(6 rows total\)\./);
    assert.match(await confirm.innerText(), /The first occurrence of each duplicate will be kept/);
    await confirm.getByRole('button', { name: 'Remove' }).click();
    assert.match(await alertShown('Remove Duplicates Complete'), /Cleared 2 duplicate row\(s\)\./);
    assert.deepEqual(await cellValues(page, ['A2', 'B2', 'A5', 'B5', 'A6', 'B6']), ['a', 1, null, null, null, null]);
    assert.equal((await controllerState(page)).dirty, true);

    await clickCell(page, 'D1');
    await page.keyboard.press('Control+z');
    await until(async () => (await cellValues(page, ['A6']))[0] === 'b', 'row 6 back after one undo');
    assert.deepEqual(await cellValues(page, ['A5', 'B5', 'A6', 'B6']), [null, null, 'b', 2]);
    await page.keyboard.press('Control+z');
    await until(async () => (await cellValues(page, ['A5']))[0] === 'a', 'row 5 back after the second undo');
    assert.deepEqual(await cellValues(page, ['B5']), [1]);
  });

  test('Remove Duplicates without repeats says so and changes nothing', { timeout: CASE_TIMEOUT_MS }, async () => {
    await setValues('A1:A3', [['a'], ['b'], ['c']]);
    await selectRange('A1', 'A3');
    await chooseMenu(page, 'data', 'remove-duplicates');
    assert.match(await alertShown('No Duplicates Found'), /Scanned 3 row\(s\) in the selection\. No exact-duplicate rows were found\./);
    assert.deepEqual(await cellValues(page, ['A1', 'A2', 'A3']), ['a', 'b', 'c']);
  });
});

describe('Name Manager', () => {
  const manager = () => dialogNamed(page, 'Name Manager');

  async function openManager() {
    await chooseMenu(page, 'formulas', 'name-manager');
    await manager().waitFor();
    return manager();
  }

  async function fillEditor(fields) {
    const dialog = manager();
    if ('name' in fields) await dialog.getByPlaceholder('MyRange').fill(fields.name);
    if ('refersTo' in fields) await dialog.getByPlaceholder('Sheet1!$A$1:$B$2  or  =SUM(Sheet1!$A$1:$A$10)').fill(fields.refersTo);
  }

  const listedNames = () => manager().locator('tbody tr .name-manager__name').allTextContents();
  const errorLine = () => page.getByTestId('name-manager-error').textContent();

  test('create, refuse bad names with the first failing check, rename, keep a name the registry refuses, delete, and save', { timeout: CASE_TIMEOUT_MS }, async () => {
    const dialog = await openManager();
    assert.match(await dialog.innerText(), /No defined names yet\. Click New\.\.\. to add one\./);
    assert.equal(await page.getByTestId('name-manager-count').textContent(), '0 names');

    await dialog.getByRole('button', { name: 'New...' }).click();
    const refusals = [
      [{ name: '', refersTo: '' }, 'Name is required.'],
      [{ name: 'x', refersTo: ' ' }, 'Refers To is required.'],
      [{ name: '2024Sales', refersTo: 'Sheet1!$A$1' }, 'Name must start with a letter or underscore; only letters, digits, _, ., \\.'],
      [{ name: 'A1' }, 'Name cannot be a cell reference such as A1 or R1C1.'],
      [{ name: 'R1C1' }, 'Name cannot be a cell reference such as A1 or R1C1.'],
      [{ name: `N${'a'.repeat(255)}` }, 'Name must be 255 characters or fewer.'],
      [{ name: 'Sales_2024', refersTo: '=SUM(Sheet1!$A$1' }, 'Refers To must be a reference or a formula, such as Sheet1!$A$1:$B$2 or =SUM(Sheet1!$A$1:$A$10).'],
    ];
    for (const [fields, message] of refusals) {
      await fillEditor(fields);
      await dialog.getByRole('button', { name: 'Create' }).click();
      assert.equal(await errorLine(), message);
    }
    // Nothing reached the registry meanwhile.
    assert.equal(await page.evaluate(() => window.__tovals.handle.univerAPI.getActiveWorkbook().getDefinedNames().length), 0);

    await fillEditor({ name: 'Sales_2024', refersTo: 'Sheet1!$A$1:$A$10' });
    await dialog.getByRole('button', { name: 'Create' }).click();
    await dialog.getByRole('button', { name: 'New...' }).waitFor();
    assert.deepEqual(await listedNames(), ['Sales_2024']);
    assert.equal(await page.getByTestId('name-manager-count').textContent(), '1 name');

    await dialog.getByRole('button', { name: 'New...' }).click();
    await fillEditor({ name: 'My.Name\\X', refersTo: '=SUM(Sheet1!$A$1:$A$10)' });
    await dialog.getByRole('button', { name: 'Create' }).click();
    await dialog.getByRole('button', { name: 'New...' }).waitFor();
    assert.deepEqual(await listedNames(), ['My.Name\\X', 'Sales_2024']);

    // Rename through the editor opened by a double click: only the new name is left.
    await page.getByTestId('name-row-Sales_2024').dblclick();
    assert.equal(await dialog.getByPlaceholder('MyRange').inputValue(), 'Sales_2024');
    await fillEditor({ name: 'Revenue' });
    await dialog.getByRole('button', { name: 'Save' }).click();
    await dialog.getByRole('button', { name: 'New...' }).waitFor();
    assert.deepEqual(await listedNames(), ['My.Name\\X', 'Revenue']);

    // Renaming onto an existing name is refused by the registry: the error shows and the old name stays.
    await page.getByTestId('name-row-Revenue').getByRole('button', { name: 'Edit' }).click();
    await fillEditor({ name: 'My.Name\\X' });
    await dialog.getByRole('button', { name: 'Save' }).click();
    assert.equal(await errorLine(), 'Name already exists');
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    assert.deepEqual(await listedNames(), ['My.Name\\X', 'Revenue']);
    const revenue = await page.evaluate(() => window.__tovals.handle.univerAPI.getActiveWorkbook().getDefinedName('Revenue')?.getFormulaOrRefString());
    assert.equal(revenue, 'Sheet1!$A$1:$A$10');

    // What the name refers to, changed in the editor: a formula reading it follows (the name keeps its
    // identity; taken away and added again it left the formula reading nothing).
    const rowsOfRevenue = () => page.evaluate(() => window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange('D1').getValue());
    await page.evaluate(() => window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange('D1').setValue('=ROWS(Revenue)'));
    await until(async () => (await rowsOfRevenue()) === 10, 'ROWS(Revenue) before the change');
    await page.getByTestId('name-row-Revenue').getByRole('button', { name: 'Edit' }).click();
    await fillEditor({ refersTo: 'Sheet1!$A$1:$A$5' });
    await dialog.getByRole('button', { name: 'Save' }).click();
    await dialog.getByRole('button', { name: 'New...' }).waitFor();
    await until(async () => (await rowsOfRevenue()) === 5, `ROWS(Revenue) after the change (${await rowsOfRevenue()})`);
    assert.equal(await page.evaluate(() => window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange('D1').getFormula()), '=ROWS(Revenue)');
    await page.getByTestId('name-row-Revenue').getByRole('button', { name: 'Edit' }).click();
    await fillEditor({ refersTo: 'Sheet1!$A$1:$A$10' });
    await dialog.getByRole('button', { name: 'Save' }).click();
    await dialog.getByRole('button', { name: 'New...' }).waitFor();
    await page.evaluate(() => window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange('D1').setValue(''));

    await page.getByTestId('name-row-My.Name\\X').getByRole('button', { name: 'Delete' }).click();
    assert.match(await dialog.innerText(), /Delete defined name My\.Name\\X\?/);
    assert.equal(await dialog.getByRole('button', { name: 'Close' }).isDisabled(), true);
    await dialog.getByRole('button', { name: 'Delete' }).click();
    await dialog.getByRole('button', { name: 'New...' }).waitFor();
    assert.deepEqual(await listedNames(), ['Revenue']);
    await dialog.getByRole('button', { name: 'Close' }).click();
    await dialog.waitFor({ state: 'detached' });
    assert.equal((await controllerState(page)).dirty, true);

    const workbookXml = xlsxPart(await saveAs('/names/names.xlsx'), 'xl/workbook.xml');
    assert.match(workbookXml, /<definedNames><definedName name="Revenue">Sheet1!\$A\$1:\$A\$10<\/definedName><\/definedNames>/);
    assert.doesNotMatch(workbookXml, /My\.Name/);

    // The names come back with the file.
    await page.waitForFunction(() => !window.__tovals.controller.getState().busy);
    await page.evaluate(() => window.__tovals.controller.doNew());
    await openPath('/names/names.xlsx');
    const reopened = await openManager();
    assert.deepEqual(await listedNames(), ['Revenue']);
    await reopened.getByRole('button', { name: 'Close' }).click();
  });

  test('a sheet-scoped name lists under its sheet and keeps its scope through .xlsx', { timeout: CASE_TIMEOUT_MS }, async () => {
    const dialog = await openManager();
    await dialog.getByRole('button', { name: 'New...' }).click();
    await fillEditor({ name: 'Local', refersTo: 'Sheet1!$B$2' });
    await dialog.getByRole('combobox').first().selectOption({ label: 'Sheet: Sheet1' });
    await dialog.getByRole('button', { name: 'Create' }).click();
    await dialog.getByRole('button', { name: 'New...' }).waitFor();
    assert.match(await page.getByTestId('name-row-Local').innerText(), /Local\s+Sheet1\s+Sheet1!\$B\$2/);
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    const workbookXml = xlsxPart(await saveAs('/names/local.xlsx'), 'xl/workbook.xml');
    assert.match(workbookXml, /<definedName name="Local" localSheetId="0">Sheet1!\$B\$2<\/definedName>/);
  });
});

describe('sheet protection', () => {
  const state = () => page.getByTestId('protection-state').textContent();
  const errorLine = () => page.getByTestId('protection-error').textContent();
  const locked = () =>
    page.evaluate(() => {
      const sheet = window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet();
      const permission = sheet.getWorksheetPermission();
      return { protected: permission.isProtected(), record: sheet.getSheet().getConfig().protection ?? null };
    });

  async function openProtection(mode) {
    await chooseMenu(page, 'review', mode === 'protect' ? 'protect-sheet' : 'unprotect-sheet');
    const dialog = dialogNamed(page, mode === 'protect' ? 'Protect Sheet' : 'Unprotect Sheet');
    await dialog.waitFor();
    return dialog;
  }

  async function typeRefused(a1, text) {
    await clickCell(page, a1);
    await page.keyboard.type(text);
    await page.keyboard.press('Enter');
    await page.waitForTimeout(300);
    await page.keyboard.press('Escape');
    return (await cellValues(page, [a1]))[0];
  }

  test('without a password: exactly sheet="1", read-only, unprotected without a question', { timeout: CASE_TIMEOUT_MS }, async () => {
    await setValues('A1', [['keep']]);
    const dialog = await openProtection('protect');
    assert.equal(await state(), 'Active sheet: Sheet1 — currently unprotected');
    await dialog.getByRole('button', { name: 'Protect' }).click();
    await dialog.waitFor({ state: 'detached' });
    assert.deepEqual(await locked(), { protected: true, record: { locked: true, rawAttrs: 'sheet="1"' } });
    assert.equal(await typeRefused('A1', 'changed'), 'keep');

    const xml = sheetXml(await saveAs('/protect/plain.xlsx'));
    assert.match(xml, /<sheetProtection sheet="1"\/>/);

    const unprotect = await openProtection('unprotect');
    assert.equal(await state(), 'Active sheet: Sheet1 — currently protected');
    await unprotect.getByRole('button', { name: 'Unprotect' }).click();
    await unprotect.waitFor({ state: 'detached' });
    assert.deepEqual(await locked(), { protected: false, record: null });
  });

  test('with a password: a mismatch changes nothing; the wrong password keeps the lock, the right one lifts it', { timeout: CASE_TIMEOUT_MS }, async () => {
    const dialog = await openProtection('protect');
    const [password, confirmation] = await dialog.locator('input[type="password"]').all();
    await password.fill('s3cret');
    await confirmation.fill('s3cre');
    await dialog.getByRole('button', { name: 'Protect' }).click();
    await until(async () => (await errorLine()) === 'Password and confirmation do not match.', 'the mismatch line');
    assert.deepEqual(await locked(), { protected: false, record: null });
    await confirmation.fill('s3cret');
    await page.keyboard.press('Enter');
    await dialog.waitFor({ state: 'detached' });

    const xml = sheetXml(await saveAs('/protect/password.xlsx'));
    const element = /<sheetProtection ([^>]*)\/>/.exec(xml)?.[1];
    assert.ok(element, 'a protection element is written');
    assert.match(element, /^sheet="1" algorithmName="SHA-512" hashValue="[^"]+" saltValue="[^"]+" spinCount="100000"$/);
    assert.equal(verifySheetPassword(element, 's3cret'), 'match');
    assert.doesNotMatch(xml, /s3cret/);

    const unprotect = await openProtection('unprotect');
    // The check runs after the click's handler returns: wait for its line.
    await unprotect.getByRole('button', { name: 'Unprotect' }).click();
    await until(async () => (await errorLine()) === 'This sheet has a password. Enter it to unprotect.', 'the password-needed line');
    await unprotect.getByPlaceholder('Enter password').fill('S3cret');
    await unprotect.getByRole('button', { name: 'Unprotect' }).click();
    await until(async () => (await errorLine()) === 'The password is incorrect. The sheet stays protected.', 'the wrong-password line');
    assert.equal((await locked()).protected, true);
    await unprotect.getByPlaceholder('Enter password').fill('s3cret');
    await unprotect.getByRole('button', { name: 'Unprotect' }).click();
    await unprotect.waitFor({ state: 'detached' });
    assert.deepEqual(await locked(), { protected: false, record: null });
    assert.doesNotMatch(sheetXml(await saveAs('/protect/unlocked.xlsx')), /sheetProtection/);
  });

  test('a file locked with an algorithm we cannot compute stays locked, with a message naming it', { timeout: CASE_TIMEOUT_MS }, async () => {
    const raw = 'sheet="1" algorithmName="GOST R 34.11-94" hashValue="AAAA" saltValue="AAAA" spinCount="10"';
    host.putFile(
      '/protect/foreign.tovals',
      JSON.stringify({
        id: 'foreign',
        sheetOrder: ['s1'],
        sheets: { s1: { id: 's1', name: 'Locked', cellData: { 0: { 0: { v: 'x' } } }, protection: { locked: true, rawAttrs: raw } } },
      }),
    );
    await openPath('/protect/foreign.tovals');
    await until(async () => (await locked()).protected, 'the lock re-applied');
    const dialog = await openProtection('unprotect');
    assert.equal(await state(), 'Active sheet: Locked — currently protected');
    await dialog.getByPlaceholder('Enter password').fill('guess');
    await dialog.getByRole('button', { name: 'Unprotect' }).click();
    await until(async () => /GOST R 34\.11-94 algorithm, which Tovals cannot check/.test(await errorLine()), 'the refusal');
    await page.keyboard.press('Escape');
    assert.deepEqual(await locked(), { protected: true, record: { locked: true, rawAttrs: raw } });
  });
});
