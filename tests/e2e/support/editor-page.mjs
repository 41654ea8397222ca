// The editor window as a user drives it in the page tests: the built page in a fresh browser context
// over a TestHost, with the web view's own alerts collected, and small helpers for the grid, the menus
// and the dialogs.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { UI_DIR, launchChromium, serveBuiltPage } from './built-page.mjs';
import { TestHost } from './test-host.mjs';

const BOOT_TIMEOUT_MS = 90_000;
const WAIT_TIMEOUT_MS = 20_000;

/** One server and one browser for a whole test file. */
export async function startBrowser() {
  assert.ok(existsSync(path.join(UI_DIR, 'index.html')), 'build/ui is missing: build the UI first');
  const server = await serveBuiltPage(UI_DIR);
  const browser = await launchChromium();
  return {
    url: `http://127.0.0.1:${server.address().port}/index.html`,
    browser,
    async close() {
      await browser.close();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

/**
 * A fresh window (its own context, so its own local storage) over `host`. Alerts of the web view are
 * accepted and kept in `alerts`; uncaught page errors in `pageErrors`.
 */
export async function openEditor(started, { host = new TestHost(), beforeBoot } = {}) {
  const context = await started.browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  page.setDefaultTimeout(WAIT_TIMEOUT_MS);
  const editor = { context, page, host, alerts: [], pageErrors: [] };
  page.on('pageerror', (error) => editor.pageErrors.push(error.message));
  page.on('dialog', async (dialog) => {
    editor.alerts.push(dialog.message());
    await dialog.accept();
  });
  await host.attach(page);
  if (beforeBoot) await page.addInitScript(beforeBoot);
  // The bundle is large; on a busy machine its load event alone can take longer than a step.
  await page.goto(started.url, { timeout: BOOT_TIMEOUT_MS });
  await waitForGrid(page);
  return editor;
}

// Ready, and no longer under the splash, which stays at least 1.5 s: a click before that lands on it.
export async function waitForGrid(page) {
  await page.waitForSelector('html[data-tovals-grid="ready"]', { timeout: BOOT_TIMEOUT_MS });
  await page.waitForFunction(() => !document.querySelector('.tovals-splash'), null, { timeout: BOOT_TIMEOUT_MS });
}

/** Reloads the window and waits for the grid again (local storage and the host's disk survive). */
export async function reloadEditor(editor) {
  await editor.page.reload();
  await waitForGrid(editor.page);
}

/** Polls a Node-side condition (the host's disk, the alerts) until it holds. */
export async function until(check, what, timeout = WAIT_TIMEOUT_MS) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) assert.fail(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

export function controllerState(page) {
  return page.evaluate(() => {
    const { currentPath, dirty, recentFiles, themeId, progress } = window.__tovals.controller.getState();
    return { currentPath, dirty, recentPaths: recentFiles.map((entry) => entry.path), themeId, progress };
  });
}

/** Waits until the controller's state matches every field of `expected`. */
export async function waitForState(page, expected) {
  try {
    await page.waitForFunction((want) => {
      const state = window.__tovals.controller.getState();
      return Object.entries(want).every(([key, value]) => JSON.stringify(state[key]) === JSON.stringify(value));
    }, expected);
  } catch (error) {
    // Say what stood in the way: the fields as they are and any dialog left open.
    const seen = await page
      .evaluate((keys) => {
        const state = window.__tovals.controller.getState();
        const fields = Object.fromEntries(keys.map((key) => [key, state[key]]));
        const dialogs = [...document.querySelectorAll('[role="dialog"], [role="alertdialog"]')].map((d) => d.textContent.slice(0, 200));
        return JSON.stringify({ ...fields, busy: state.busy, progress: state.progress, dialogs });
      }, Object.keys(expected))
      .catch(() => 'the page did not answer');
    throw new Error(`waiting for ${JSON.stringify(expected)}: ${error.message}; seen ${seen}`);
  }
}

/** Chooses `menu` > `item` by clicking, as a user does (ids as in the menu's test hooks). */
export async function chooseMenu(page, menu, item) {
  await page.getByTestId(`menu-${menu}`).click();
  await page.getByTestId(`menu-item-${menu}-${item}`).click();
}

/** Opens `menu` by a click and pins its fly-out `flyout`; answers the fly-out's panel. */
export async function openFlyout(page, menu, flyout) {
  await page.getByTestId(`menu-${menu}`).click();
  await page.getByTestId(`menu-item-${menu}-${flyout}-parent`).click();
  const panel = page.getByTestId(`menu-item-${menu}-${flyout}-panel`);
  await panel.waitFor({ state: 'visible' });
  return panel;
}

/** Closes whatever menu is clicked open. */
export async function closeMenus(page) {
  await page.keyboard.press('Escape');
}

/** The main grid canvas: the largest one inside the spreadsheet host. */
async function gridOrigin(page) {
  return page.evaluate(() => {
    const canvases = [...document.querySelectorAll('#spreadsheet-host canvas')].map((canvas) => canvas.getBoundingClientRect());
    const grid = canvases.sort((a, b) => b.width * b.height - a.width * a.height)[0];
    return { x: grid.x, y: grid.y };
  });
}

/** Clicks the middle of a cell of the active sheet ("B3"). */
export async function clickCell(page, a1) {
  const origin = await gridOrigin(page);
  const rect = await page.evaluate((ref) => {
    const range = window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange(ref);
    const { x, y, width, height } = range.getCellRect();
    return { x, y, width, height };
  }, a1);
  await page.mouse.click(origin.x + rect.x + rect.width / 2, origin.y + rect.y + rect.height / 2);
}

/** Selects a cell, types `text` into it and commits with Enter. */
export async function typeIntoCell(page, a1, text) {
  await clickCell(page, a1);
  await page.waitForFunction(
    (ref) => window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getSelection()?.getActiveRange()?.getA1Notation() === ref,
    a1,
  );
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
  try {
    await page.waitForFunction(
      ([ref, want]) => String(window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange(ref).getValue()) === want,
      [a1, text],
    );
  } catch (error) {
    const seen = await page.evaluate((ref) => ({
      value: window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet().getRange(ref).getValue(),
      editing: window.__tovals.controller.getState().editing,
      focus: document.activeElement?.id || document.activeElement?.tagName,
    }), a1);
    throw new Error(`typing "${text}" into ${a1} gave ${JSON.stringify(seen)}`, { cause: error });
  }
}

/** Values of cells of the active sheet, by A1 reference. */
export function cellValues(page, refs) {
  return page.evaluate((wanted) => {
    const sheet = window.__tovals.handle.univerAPI.getActiveWorkbook().getActiveSheet();
    return wanted.map((ref) => sheet.getRange(ref).getValue());
  }, refs);
}

export function activeSheetInfo(page) {
  return page.evaluate(() => {
    const workbook = window.__tovals.handle.univerAPI.getActiveWorkbook();
    const sheet = workbook.getActiveSheet();
    return {
      name: sheet.getSheetName(),
      names: workbook.getSheets().map((each) => each.getSheetName()),
      tabColor: sheet.getTabColor() ?? null,
      zoom: sheet.getZoom(),
      frozen: { rows: sheet.getFrozenRows(), columns: sheet.getFrozenColumns() },
      selection: sheet.getSelection()?.getActiveRange()?.getA1Notation() ?? null,
    };
  });
}

/**
 * Answers every "Unsaved Changes" question of the window with Don't Save, for suites that test what New
 * and Open do rather than the question itself (which has tests of its own).
 */
export async function discardUnsavedChangesOnQuestion(page) {
  const install = () => {
    const answer = () => {
      for (const dialog of document.querySelectorAll('[role="dialog"]')) {
        const title = document.getElementById(dialog.getAttribute('aria-labelledby') ?? '')?.textContent;
        if (title !== 'Unsaved Changes') continue;
        const button = [...dialog.querySelectorAll('button')].find((candidate) => candidate.textContent === "Don't Save");
        button?.click();
      }
    };
    new MutationObserver(answer).observe(document.documentElement, { childList: true, subtree: true });
  };
  // Now, and again after every reload.
  await page.addInitScript(install);
  await page.evaluate(install);
}

/** The modal dialog labelled by `title`. */
export function dialogNamed(page, title) {
  return page.getByRole('dialog', { name: title });
}

/** Text content of the document-name row's badge and dirty mark, and of the File menu's footer. */
export function chromeTexts(page) {
  return page.evaluate(() => {
    const text = (id) => document.querySelector(`[data-testid="${id}"]`)?.textContent ?? null;
    return { badge: text('tovals-document-badge'), mark: text('tovals-dirty-mark'), footer: text('menu-file-footer') };
  });
}
