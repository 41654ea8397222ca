// Times Open -> drawn grid in the real app (through WebKitWebDriver), then LibreOffice's headless
// conversion of the same file, and prints both with their ratio.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { startDriver, Session } from '../../tests/e2e/support/webdriver.mjs';

const { values } = parseArgs({ options: { file: { type: 'string' }, runs: { type: 'string', default: '3' }, work: { type: 'string' } } });
const file = path.resolve(values.file);
const runs = Number(values.runs);
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const seconds = (ms) => `${(ms / 1000).toFixed(2)} s`;

// One app per run, so every open starts from a fresh window.
async function openOnce() {
  const driver = await startDriver();
  const session = await Session.create(driver);
  try {
    await session.setTimeouts({ script: 600000 });
    await session.waitFor(`document.documentElement.dataset.tovalsGrid === 'ready'`, 120000);
    return await session.run(`
      const [file] = args;
      const t = window.__tovals;
      const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      const started = performance.now();
      const opened = t.controller
        ? await t.controller.doOpen(file)
        : await t.operations.loadWorkbookFromPath(t.handle.univer, t.handle.univerAPI, file);
      await frames();
      const ms = performance.now() - started;
      const sheet = t.handle.univerAPI.getActiveWorkbook().getActiveSheet();
      return { ms, opened, lastRow: sheet.getLastRow() };`, [file]);
  } finally {
    await session.close();
    await driver.stop();
  }
}

const appTimes = [];
for (let i = 0; i < runs; i++) {
  const result = await openOnce();
  if (result.lastRow < 99999) throw new Error(`the grid holds ${result.lastRow + 1} rows, not 100,000`);
  appTimes.push(result.ms);
  console.log(`app run ${i + 1}: ${seconds(result.ms)}`);
}

const office = [];
const outDir = path.join(values.work ?? path.dirname(file), 'lo');
for (let i = 0; i < runs; i++) {
  const profile = fs.mkdtempSync(path.join(outDir + '-profile-'));
  const started = process.hrtime.bigint();
  execFileSync('soffice', [`-env:UserInstallation=file://${profile}`, '--headless', '--convert-to', 'csv', '--outdir', outDir, file], { stdio: 'ignore' });
  const ms = Number(process.hrtime.bigint() - started) / 1e6;
  office.push(ms);
  console.log(`LibreOffice run ${i + 1}: ${seconds(ms)}`);
}

const app = median(appTimes);
const lo = median(office);
console.log(`open -> drawn grid, 100,000 x 20: app median ${seconds(app)}; LibreOffice headless conversion median ${seconds(lo)}; ` +
  `ratio LibreOffice / app = ${(lo / app).toFixed(2)}x`);
