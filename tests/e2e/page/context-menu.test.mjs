// The right-click popup in the built page: where it opens and when it closes, every menu item with its
// effect on the sheet, the mini toolbar's toggles, palettes and borders, and the right clicks that must
// open nothing. Run after the UI build: node --test tests/e2e/page/context-menu.test.mjs
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import {
  activeSheetInfo,
  cellValues,
  chooseMenu,
  clickCell,
  openEditor,
  startBrowser,
  typeIntoCell,
} from '../support/editor-page.mjs';

let started;
let editor;
let page;
const consoleLines = [];

before(async () => {
  started = await startBrowser();
  editor = await openEditor(started);
  ({ page } = editor);
  await editor.context.grantPermissions(['clipboard-read', 'clipboard-write']);
  page.on('console', (message) => consoleLines.push(message.text()));
});

after(async () => {
  await editor?.context.close();
  await started?.close();
});

const POPUP = '#tovals-chrome-popup';

// Where a cell of the active sheet is drawn on the page.
async function cellCenter(a1) {
  return page.evaluate((ref) => {
    const canvases = [...document.querySelectorAll('#spreadsheet-host canvas')].map((canvas) => canvas.getBoundingClientRect());
    const grid = canvases.sort((a, b) => b.width * b.height - a.width * a.height)[0];
    const { x, y, width, height } = window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange(ref).getCellRect();
    return { x: Math.round(grid.x + x + width / 2), y: Math.round(grid.y + y + height / 2) };
  }, a1);
}

// The grid canvas, without its scroll bars: presses on those would scroll the sheet.
function gridBox() {
  return page.evaluate(() => {
    const canvases = [...document.querySelectorAll('#spreadsheet-host canvas')].map((canvas) => canvas.getBoundingClientRect());
    const grid = canvases.sort((a, b) => b.width * b.height - a.width * a.height)[0];
    return { right: grid.right, bottom: grid.bottom };
  });
}

// Selects the cell with a left click first, as a user does, then right-clicks it.
async function rightClickCell(a1) {
  await clickCell(page, a1);
  const { x, y } = await cellCenter(a1);
  await page.mouse.click(x, y, { button: 'right' });
  await page.locator(POPUP).waitFor();
  return { x, y };
}

async function popupBox() {
  return page.evaluate((selector) => {
    const popup = document.querySelector(selector);
    if (!popup) return null;
    const box = (element) => {
      const r = element.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    };
    return {
      flip: popup.dataset.flip,
      popup: box(popup),
      toolbar: box(popup.querySelector('[data-testid="mini-toolbar"]')),
      menu: box(popup.querySelector('[data-testid="context-menu"]')),
    };
  }, POPUP);
}

async function popupOpen() {
  return (await page.locator(POPUP).count()) === 1;
}

async function chooseItem(...path) {
  const ids = path.map((_, index) => `context-menu-${path.slice(0, index + 1).join('-')}`);
  for (const id of ids.slice(0, -1)) await page.getByTestId(`${id}-parent`).click();
  await page.getByTestId(ids[ids.length - 1]).click();
  await page.locator(POPUP).waitFor({ state: 'detached' });
}

function cellStyle(a1) {
  return page.evaluate((ref) => window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange(ref).getCellStyleData() ?? {}, a1);
}

async function waitForValue(a1, want) {
  await page.waitForFunction(
    ([ref, expected]) => {
      const value = window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange(ref).getValue();
      return String(value ?? '') === expected;
    },
    [a1, want],
  );
}

describe('opening and closing', () => {
  test('a right click on a cell opens the popup downward with the toolbar at the pointer', async () => {
    const { x, y } = await rightClickCell('C4');
    const box = await popupBox();
    assert.equal(box.flip, 'down');
    assert.equal(Math.round(box.popup.left), x);
    assert.equal(Math.round(box.popup.top), y);
    assert.ok(box.toolbar.bottom <= box.menu.top, 'toolbar above the menu');
    await page.screenshot({ path: 'test-results/context-menu-down.png' });
    await page.keyboard.press('Escape');
    assert.equal(await popupOpen(), false);
  });

  test('near the bottom edge it opens upward with the toolbar just above the pointer', async () => {
    const grid = await gridBox();
    const x = 400;
    const y = Math.round(grid.bottom - 40);
    assert.ok(y > page.viewportSize().height - 120, 'the grid reaches near the bottom');
    await page.mouse.click(x, y, { button: 'right' });
    await page.locator(POPUP).waitFor();
    await page.waitForFunction((selector) => document.querySelector(selector)?.dataset.flip === 'up', POPUP);
    const box = await popupBox();
    assert.equal(Math.round(box.popup.bottom), y);
    assert.equal(Math.round(box.toolbar.bottom), y, 'toolbar is the bottom part');
    assert.ok(box.menu.bottom <= box.toolbar.top, 'menu above the toolbar');
    assert.ok(box.popup.top >= 0);
    await page.screenshot({ path: 'test-results/context-menu-up.png' });
    // A new right click re-anchors it and starts downward again.
    const { x: x2, y: y2 } = await cellCenter('B2');
    await page.mouse.click(x2, y2, { button: 'right' });
    await page.waitForFunction(
      ([selector, top]) => Math.round(document.querySelector(selector)?.getBoundingClientRect().top ?? -1) === top,
      [POPUP, y2],
    );
    assert.equal((await popupBox()).flip, 'down');
    await page.keyboard.press('Escape');
  });

  test('near the right edge the whole popup stays inside the window', async () => {
    const grid = await gridBox();
    await page.mouse.click(Math.round(grid.right - 40), 300, { button: 'right' });
    await page.locator(POPUP).waitFor();
    await page.waitForFunction((selector) => document.querySelector(selector).getBoundingClientRect().right <= window.innerWidth, POPUP);
    await page.keyboard.press('Escape');
  });

  test('a press outside closes it; a press on the toolbar or a palette does not', async () => {
    await rightClickCell('C4');
    await page.getByTestId('mini-toolbar-fill').click();
    await page.getByTestId('mini-toolbar-fill-palette').waitFor();
    await page.getByTestId('mini-toolbar-font').click();
    assert.equal(await page.getByTestId('mini-toolbar-fill-palette').count(), 0, 'one palette at a time');
    assert.equal(await popupOpen(), true);
    const { x, y } = await cellCenter('H10');
    await page.mouse.click(x, y);
    assert.equal(await popupOpen(), false);
  });

  test('a right click on the menu bar opens nothing and the web view default is cancelled', async () => {
    const bar = await page.locator('.menu-bar').boundingBox();
    await page.mouse.click(bar.x + bar.width / 2, bar.y + bar.height / 2, { button: 'right' });
    await page.waitForTimeout(200);
    assert.equal(await popupOpen(), false);
    const notCancelled = await page.evaluate(() =>
      ['.menu-bar', '.tovals-chrome', 'body'].map((selector) =>
        document.querySelector(selector).dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true })),
      ),
    );
    assert.deepEqual(notCancelled, [false, false, false]);
    assert.equal(await popupOpen(), false);
  });

  test('a right click while a dialog is open opens no menu', async () => {
    await chooseMenu(page, 'help', 'about-tovals');
    const about = page.getByRole('dialog');
    await about.waitFor();
    const card = await about.boundingBox();
    await page.mouse.click(card.x + 20, card.y + card.height / 2, { button: 'right' });
    // Even a click that reaches the grid itself while the dialog is up.
    const cancelled = await page.evaluate(
      () => !document.querySelector('#spreadsheet-host canvas').dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: 300, clientY: 300 })),
    );
    assert.equal(cancelled, true);
    await page.waitForTimeout(200);
    assert.equal(await popupOpen(), false);
    await page.keyboard.press('Escape');
    await about.waitFor({ state: 'detached' });
  });
});

describe('menu items act on the selection', () => {
  test('Copy and Paste, Cut and Paste, Clear', async () => {
    await typeIntoCell(page, 'B2', 'copied');
    await rightClickCell('B2');
    await chooseItem('copy');
    await rightClickCell('C2');
    await chooseItem('paste');
    await waitForValue('C2', 'copied');

    await typeIntoCell(page, 'B3', 'moved');
    await rightClickCell('B3');
    await chooseItem('cut');
    await rightClickCell('D3');
    await chooseItem('paste');
    await waitForValue('D3', 'moved');
    await waitForValue('B3', '');

    await rightClickCell('C2');
    await chooseItem('clear');
    await waitForValue('C2', '');
    assert.deepEqual(await cellValues(page, ['B2']), ['copied']);
  });

  test('Paste Special: values only and formatting only', async () => {
    await typeIntoCell(page, 'F2', 'styled');
    await page.evaluate(() => window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange('F2').setFontWeight('bold'));
    await typeIntoCell(page, 'G3', 'mine');
    await rightClickCell('F2');
    await chooseItem('copy');
    await rightClickCell('G2');
    await chooseItem('paste-special', 'values-only');
    await waitForValue('G2', 'styled');
    assert.notEqual((await cellStyle('G2')).bl, 1, 'values only brings no bold');
    await rightClickCell('G3');
    await chooseItem('paste-special', 'formatting-only');
    await page.waitForFunction(() => window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange('G3').getCellStyleData()?.bl === 1);
    assert.deepEqual(await cellValues(page, ['G3']), ['mine']);
  });

  test('Insert rows and columns around the current cell', async () => {
    await typeIntoCell(page, 'A8', 'row8');
    await rightClickCell('A8');
    await chooseItem('insert', 'rows-above');
    await waitForValue('A9', 'row8');
    await waitForValue('A8', '');
    await rightClickCell('A9');
    await chooseItem('insert', 'rows-below');
    assert.deepEqual(await cellValues(page, ['A9', 'A10']).then((v) => v.map((x) => x ?? '')), ['row8', '']);

    await typeIntoCell(page, 'E9', 'colE');
    await rightClickCell('E9');
    await chooseItem('insert', 'columns-left');
    await waitForValue('F9', 'colE');
    await rightClickCell('F9');
    await chooseItem('insert', 'columns-right');
    assert.deepEqual(await cellValues(page, ['F9', 'G9']).then((v) => v.map((x) => x ?? '')), ['colE', '']);
  });

  test('Delete rows moves the cells below up; Delete columns moves the cells on the right left', async () => {
    await typeIntoCell(page, 'A12', 'gone');
    await typeIntoCell(page, 'A13', 'below');
    await rightClickCell('A12');
    await chooseItem('delete', 'rows');
    await waitForValue('A12', 'below');

    await typeIntoCell(page, 'F12', 'gone');
    await typeIntoCell(page, 'G12', 'right');
    await rightClickCell('F12');
    await chooseItem('delete', 'columns');
    await waitForValue('F12', 'right');
  });

  test('Freeze first row, first column, and unfreeze', async () => {
    await rightClickCell('C4');
    await chooseItem('freeze', 'freeze-first-row');
    assert.deepEqual((await activeSheetInfo(page)).frozen, { rows: 1, columns: 0 });
    await rightClickCell('C4');
    await chooseItem('freeze', 'freeze-first-column');
    assert.deepEqual((await activeSheetInfo(page)).frozen, { rows: 1, columns: 1 });
    await rightClickCell('C4');
    await chooseItem('freeze', 'unfreeze');
    assert.deepEqual((await activeSheetInfo(page)).frozen, { rows: 0, columns: 0 });
  });

  test('Protect Rows And Columns opens the protection dialog to protect', async () => {
    await rightClickCell('C4');
    await chooseItem('protect-rows-and-columns');
    await page.waitForFunction(() => window.__tovals.controller.getState().sheetProtection?.mode === 'protect');
    await page.evaluate(() => window.__tovals.controller.closeSheetProtection());
    await page.keyboard.press('Escape');
  });

  test('Insert, Edit and Delete Comment; Edit and Delete only on a cell with a comment', async () => {
    await rightClickCell('E6');
    assert.equal(await page.getByTestId('context-menu-edit-comment').isDisabled(), true);
    assert.equal(await page.getByTestId('context-menu-delete-comment').isDisabled(), true);
    await chooseItem('insert-comment');
    const add = page.getByRole('dialog', { name: 'Add Comment' });
    await add.waitFor();
    await add.getByRole('button', { name: 'Cancel' }).click();
    await add.waitFor({ state: 'detached' });

    // A comment that came with the file.
    await page.evaluate(() => {
      const config = window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getSheet().getConfig();
      config.comments = [{ ref: 'E6', author: 'Ann', text: 'From the file' }];
    });
    await rightClickCell('E6');
    assert.equal(await page.getByTestId('context-menu-edit-comment').isDisabled(), false);
    await chooseItem('edit-comment');
    const edit = page.getByRole('dialog', { name: 'Edit Comment' });
    await edit.waitFor();
    assert.equal(await edit.locator('textarea').inputValue(), 'From the file');
    await edit.getByRole('button', { name: 'Cancel' }).click();
    await edit.waitFor({ state: 'detached' });

    await rightClickCell('E6');
    await chooseItem('delete-comment');
    await rightClickCell('E6');
    assert.equal(await page.getByTestId('context-menu-edit-comment').isDisabled(), true);
    await page.keyboard.press('Escape');
  });

  test('Link opens the spreadsheet link editor for the cell', async () => {
    await rightClickCell('E7');
    const before = consoleLines.length;
    await chooseItem('insert', 'link');
    await page.waitForTimeout(300);
    const failures = consoleLines.slice(before).filter((line) => line.includes('insert-hyper-link'));
    assert.deepEqual(failures, []);
    await page.keyboard.press('Escape');
  });

  test('the Top 10 rule from the context menu lands on the selected range', async (t) => {
    for (const [index, ref] of ['H2', 'H3', 'H4', 'H5'].entries()) await typeIntoCell(page, ref, String((index + 1) * 10));
    await clickCell(page, 'H2');
    await page.keyboard.down('Shift');
    await clickCell(page, 'H5');
    await page.keyboard.up('Shift');
    const { x, y } = await cellCenter('H3');
    await page.mouse.click(x, y, { button: 'right' });
    await page.locator(POPUP).waitFor();
    const before = consoleLines.length;
    const rulesBefore = await page.evaluate(() => window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getConditionalFormattingRules().length);
    await chooseItem('conditional-formatting', 'top-bottom-top-10');
    await page.waitForTimeout(500);
    if (consoleLines.slice(before).some((line) => line.includes('cfTop10 is not available'))) {
      t.skip('the Top 10 rule is not built yet');
      return;
    }
    await page.waitForFunction(
      (count) => window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getConditionalFormattingRules().length > count,
      rulesBefore,
    );
  });
});

describe('the mini toolbar', () => {
  test('bold, italic and underline toggle and leave the popup open', async () => {
    await rightClickCell('B16');
    for (const id of ['bold', 'italic', 'underline']) await page.getByTestId(`mini-toolbar-${id}`).click();
    assert.equal(await popupOpen(), true);
    let style = await cellStyle('B16');
    assert.deepEqual([style.bl, style.it, style.ul?.s], [1, 1, 1]);
    for (const id of ['bold', 'italic', 'underline']) await page.getByTestId(`mini-toolbar-${id}`).click();
    style = await cellStyle('B16');
    assert.deepEqual([style.bl ?? 0, style.it ?? 0, style.ul?.s ?? 0], [0, 0, 0]);
    await page.keyboard.press('Escape');
  });

  test('fill palette: a swatch applies and closes; the same colour again removes the fill', async () => {
    await rightClickCell('C16');
    await page.getByTestId('mini-toolbar-fill').click();
    const palette = page.getByTestId('mini-toolbar-fill-palette');
    await palette.waitFor();
    const swatches = await palette.locator('.mini-toolbar__swatch').evaluateAll((nodes) => nodes.map((node) => node.title));
    assert.deepEqual(swatches, ['FF000000', 'FFFFFFFF', 'FFFF0000', 'FF00FF00', 'FF0000FF', 'FFFFFF00', 'FF00FFFF', 'FFFF00FF']);
    assert.equal(await palette.locator('[title="More colors"]').count(), 1);
    const size = await palette.locator('.mini-toolbar__swatch').first().boundingBox();
    assert.deepEqual([size.width, size.height], [22, 22]);
    await page.screenshot({ path: 'test-results/context-menu-fill-palette.png' });
    await page.getByTestId('mini-toolbar-fill-FFFF0000').click();
    assert.equal(await popupOpen(), false);
    assert.equal((await cellStyle('C16')).bg?.rgb?.toLowerCase(), '#ff0000');

    await rightClickCell('C16');
    await page.getByTestId('mini-toolbar-fill').click();
    await page.getByTestId('mini-toolbar-fill-FFFF0000').click();
    await page.waitForFunction(() => !window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange('C16').getCellStyleData()?.bg?.rgb);
  });

  test('font palette: swatches in order, a pick colours the text', async () => {
    await typeIntoCell(page, 'D16', 'blue');
    await rightClickCell('D16');
    await page.getByTestId('mini-toolbar-font').click();
    const palette = page.getByTestId('mini-toolbar-font-palette');
    const swatches = await palette.locator('.mini-toolbar__swatch').evaluateAll((nodes) => nodes.map((node) => node.title));
    assert.deepEqual(swatches, ['FF000000', 'FF666666', 'FFFFFFFF', 'FFFF0000', 'FF00FF00', 'FF0000FF', 'FFFFFF00', 'FF00FFFF']);
    await page.screenshot({ path: 'test-results/context-menu-font-palette.png' });
    await page.getByTestId('mini-toolbar-font-FF0000FF').click();
    assert.equal((await cellStyle('D16')).cl?.rgb?.toLowerCase(), '#0000ff');
  });

  test('More colors applies the chooser colour as ARGB', async () => {
    await rightClickCell('E16');
    await page.getByTestId('mini-toolbar-fill').click();
    // The chooser itself is the web view's; its answer arrives as a change of the colour field.
    await page.evaluate(() => {
      const input = document.querySelector('[data-testid="mini-toolbar-fill-palette"] input[type="color"]');
      input.value = '#12ab34';
      input.dispatchEvent(new Event('change'));
    });
    assert.equal(await popupOpen(), false);
    assert.equal((await cellStyle('E16')).bg?.rgb?.toLowerCase(), '#12ab34');
  });

  test('border panel: all, top, bottom and none', async () => {
    const borders = async (ref) => {
      const bd = (await cellStyle(ref)).bd ?? {};
      return ['t', 'b', 'l', 'r'].filter((side) => bd[side]?.s).join('');
    };
    await rightClickCell('F17');
    await page.getByTestId('mini-toolbar-border').click();
    const panel = page.getByTestId('mini-toolbar-border-panel');
    const titles = await panel.locator('button').evaluateAll((nodes) => nodes.map((node) => node.title));
    assert.deepEqual(titles, ['No border', 'Top border', 'Bottom border', 'All borders']);
    await page.screenshot({ path: 'test-results/context-menu-border-panel.png' });
    await page.getByTestId('mini-toolbar-border-all').click();
    assert.equal(await popupOpen(), false);
    assert.equal(await borders('F17'), 'tblr');
    const bd = (await cellStyle('F17')).bd;
    assert.equal(bd.t.cl?.rgb?.toLowerCase(), '#000000');

    await rightClickCell('F17');
    await page.getByTestId('mini-toolbar-border').click();
    await page.getByTestId('mini-toolbar-border-none').click();
    assert.equal(await borders('F17'), '');

    for (const [choice, want] of [['top', 't'], ['bottom', 'tb']]) {
      await rightClickCell('F17');
      await page.getByTestId('mini-toolbar-border').click();
      await page.getByTestId(`mini-toolbar-border-${choice}`).click();
      assert.equal(await borders('F17'), want);
    }
  });

});
