// The real app under Xvfb (through WebKitWebDriver) on large workbooks, beside LibreOffice headless on the
// same files in the same run. Per workbook, medians of N fresh app launches:
//   start-up      the app's process started -> grid usable: drawn and ready (the page's mark) and the
//                 splash fading (it lets clicks through then; in a build that marks no fade, its removal less
//                 the fade); WebDriver's own session set-up is not counted
//   open          Open of the file -> two frames drawn after it
//   keystroke     a key typed into a cell of the loaded workbook -> two frames drawn after it (the
//                 cell editor shows the character); then Enter -> the cell drawn with the value
//   save as       Save As .xlsx -> the file complete on disk (it is replaced in one rename); it first waits for
//                 the formula results of the edit, reported apart
//   peak memory   summed peak resident memory of the app's processes (host, web, network) after the open
// LibreOffice: open = conversion to CSV; save = xlsx-to-xlsx conversion less the open; its peak memory.
// Every figure carries the load average at the time it was taken: the machine is shared.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { APP_BINARY, startDriver, Session } from '../../tests/e2e/support/webdriver.mjs';

const { values } = parseArgs({
  options: {
    file: { type: 'string', multiple: true },
    runs: { type: 'string', default: '3' },
    work: { type: 'string' },
    'no-office': { type: 'boolean', default: false },
  },
});
const files = (values.file ?? []).map((f) => path.resolve(f));
const runs = Number(values.runs);
const work = values.work ?? fs.mkdtempSync(path.join(os.tmpdir(), 'tovals-bench-open-'));
const median = (list) => (list.length ? [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)] : NaN);
const load = () => os.loadavg()[0].toFixed(2);

// The app's processes: every descendant of the driver (the app and WebKit's helpers it starts).
function descendants(root) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch { /* gone meanwhile */ }
  }
  const out = [];
  const queue = [root];
  for (let i = 0; i < queue.length; i++) {
    for (const child of children.get(queue[i]) ?? []) {
      out.push(child);
      queue.push(child);
    }
  }
  return out;
}

function statusKb(pid, field) {
  try {
    const match = fs.readFileSync(`/proc/${pid}/status`, 'utf8').match(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm'));
    return match ? Number(match[1]) : 0;
  } catch {
    return 0;
  }
}

// When the app's own process started, in epoch ms: its start in clock ticks after boot (10 ms steps).
function processStartEpochMs(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  const startTicks = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[19]);
  const uptimeS = Number(fs.readFileSync('/proc/uptime', 'utf8').split(' ')[0]);
  const ticksPerS = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim()) || 100;
  return Date.now() - (uptimeS - startTicks / ticksPerS) * 1000;
}

function appProcess(driver) {
  for (const pid of descendants(driver.proc.pid)) {
    try {
      if (fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim() === path.basename(APP_BINARY).slice(0, 15)) return pid;
    } catch { /* gone meanwhile */ }
  }
  throw new Error('the app\'s process is not among the driver\'s children');
}

function appMemory(driver) {
  const pids = descendants(driver.proc.pid).filter((pid) => {
    try {
      return !fs.readFileSync(`/proc/${pid}/comm`, 'utf8').startsWith('WebKitWebDriver');
    } catch {
      return false;
    }
  });
  const byName = {};
  let peak = 0;
  for (const pid of pids) {
    const kb = statusKb(pid, 'VmHWM');
    peak += kb;
    let name = '?';
    try { name = fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim(); } catch { /* gone */ }
    byName[name] = (byName[name] ?? 0) + kb;
  }
  return { peakMb: peak / 1024, byName };
}

// Runs an async page body in the background and polls for its answer: one WebDriver call may take at
// most 120 s, and a large open on a busy machine takes longer.
async function runLong(session, body, args = []) {
  await session.execute(`
    const args = arguments;
    window.__benchDone = undefined;
    (async () => { ${body} })().then((value) => { window.__benchDone = { ok: true, value }; },
      (e) => { window.__benchDone = { ok: false, error: String(e && e.message !== undefined ? e.message : e) }; });
    return true;`, args);
  const end = Date.now() + 1800000;
  while (Date.now() < end) {
    let done;
    try {
      done = await session.execute('return window.__benchDone;');
    } catch (error) {
      if (error.name !== 'TimeoutError') throw error;  // the page is still busy: ask again
    }
    if (done) {
      if (!done.ok) throw new Error(done.error);
      return done.value;
    }
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error('no answer from the page within 30 minutes');
}

async function pressKey(session, key) {
  await session.cmd('POST', '/actions', {
    actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: key }, { type: 'keyUp', value: key }] }],
  });
  await session.cmd('DELETE', '/actions');
}

// Page side: times the next keydown to two frames after it was handled.
const ARM_KEY_PROBE = `
  window.__benchKey = new Promise((resolve) => {
    window.addEventListener('keydown', () => {
      const started = performance.now();
      setTimeout(() => requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - started))), 0);
    }, { capture: true, once: true });
  });
  return true;`;

async function clickIntoGrid(session) {
  const point = await session.execute(`
    const host = document.getElementById('spreadsheet-host');
    const canvas = [...host.querySelectorAll('canvas')].sort((a, b) => b.width * b.height - a.width * a.height)[0];
    const r = canvas.getBoundingClientRect();
    return { x: Math.round(r.left + Math.min(300, r.width / 2)), y: Math.round(r.top + Math.min(200, r.height / 2)) };`);
  await session.cmd('POST', '/actions', {
    actions: [{
      type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
      actions: [{ type: 'pointerMove', x: point.x, y: point.y, duration: 0 }, { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }],
    }],
  });
  await session.cmd('DELETE', '/actions');
}

// Epoch ms at which the grid became usable: ready (the page's mark) and the splash fading. A build that
// marks no fade is timed by the splash's removal, seen by polling, less its 220 ms fade.
async function usableGridAt(session) {
  const end = Date.now() + 120000;
  while (Date.now() < end) {
    const seen = Date.now();
    const state = await session.execute(`
      const at = (name) => performance.getEntriesByName(name)[0]?.startTime;
      const ready = document.documentElement.dataset.tovalsGrid === 'ready' ? at('tovals:ready') : undefined;
      return { origin: performance.timeOrigin, ready, fading: at('tovals:splash-fading'), gone: !document.querySelector('.tovals-splash') };`);
    // WebDriver answers a missing mark as null.
    if (state.ready != null && state.fading != null) return state.origin + Math.max(state.ready, state.fading);
    if (state.ready != null && state.gone) return Math.max(state.origin + state.ready, seen - 220);
    await new Promise((r) => setTimeout(r, 20));
  }
  throw new Error('the grid was not usable within 120 s');
}

async function appRun(file, savePath) {
  const driver = await startDriver();
  const figures = { load: {} };
  try {
    const session = await Session.create(driver);
    try {
      await session.setTimeouts({ script: 900000 });
      const usableAt = await usableGridAt(session);
      figures.startup = usableAt - processStartEpochMs(appProcess(driver));
      figures.load.startup = load();

      const opened = await runLong(session, `
        const [file] = args;
        const t = window.__tovals;
        const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
        const started = performance.now();
        const ok = await t.controller.doOpen(file);
        await frames();
        const ms = performance.now() - started;
        const sheet = t.handle.univerAPI.getActiveWorkbook().getActiveSheet();
        return { ms, ok, lastRow: sheet.getLastRow(), lastColumn: sheet.getLastColumn() };`, [file]);
      if (!opened.ok) throw new Error(`the app did not open ${file}`);
      figures.open = opened.ms;
      figures.load.open = load();
      figures.extent = `${opened.lastRow + 1} x ${opened.lastColumn + 1}`;
      const memory = appMemory(driver);
      figures.memory = memory.peakMb;
      figures.memoryByProcess = memory.byName;

      await clickIntoGrid(session);
      await session.execute(ARM_KEY_PROBE);
      await pressKey(session, '7');
      figures.keystroke = await runLong(session, 'return await window.__benchKey;');
      figures.load.keystroke = load();
      const editing = await session.execute('return window.__tovals.controller.getState().editing;');
      if (!editing) throw new Error('the key did not start editing the cell');
      await session.execute(ARM_KEY_PROBE);
      await pressKey(session, '\uE007');  // Enter
      figures.commit = await runLong(session, 'return await window.__benchKey;');
      // A second key, once the first has warmed every path up.
      await session.execute(ARM_KEY_PROBE);
      await pressKey(session, '8');
      figures.secondKeystroke = await runLong(session, 'return await window.__benchKey;');
      await pressKey(session, '\uE00C');  // Escape: the edit is dropped

      const saved = await runLong(session, `
        const [target] = args;
        const t = window.__tovals;
        const started = performance.now();
        const phases = {};
        const result = await t.operations.saveWorkbookToPath(t.handle.univerAPI, target, (phase) => {
          phases[phase] ??= performance.now();
        });
        // The save first waits for the formula results of the edit; from 'preparing' on it is the save's own work.
        const waited = phases.calculating !== undefined ? (phases.preparing ?? performance.now()) - phases.calculating : 0;
        return { ms: performance.now() - started, waited, result };`, [savePath]);
      if (!saved.result?.ok) throw new Error(`Save As failed: ${JSON.stringify(saved.result)}`);
      const head = fs.readFileSync(savePath).subarray(0, 2).toString('latin1');
      if (head !== 'PK') throw new Error('the saved file is not an archive');
      figures.save = saved.ms;
      figures.saveWaited = saved.waited;
      figures.saveOwn = saved.ms - saved.waited;
      figures.load.save = load();
      figures.savedMb = fs.statSync(savePath).size / 1e6;
    } finally {
      await session.close();
    }
  } finally {
    await driver.stop();
  }
  return figures;
}

// LibreOffice headless: wall time and its peak resident memory (GNU time's %M, the largest process).
function office(args, profile) {
  const started = process.hrtime.bigint();
  const report = path.join(work, 'time.txt');
  execFileSync('/usr/bin/time', ['-f', '%M', '-o', report, 'soffice', `-env:UserInstallation=file://${profile}`, '--headless', ...args],
    { stdio: 'ignore' });
  const ms = Number(process.hrtime.bigint() - started) / 1e6;
  return { ms, peakMb: Number(fs.readFileSync(report, 'utf8').trim().split('\n').pop()) / 1024 };
}

function officeRun(file) {
  const profile = fs.mkdtempSync(path.join(work, 'lo-profile-'));
  const outDir = fs.mkdtempSync(path.join(work, 'lo-out-'));
  // A first start of a fresh profile costs extra: warm it once, as a user's installation is.
  office(['--convert-to', 'csv', '--outdir', outDir, file], profile);
  const open = office(['--convert-to', 'csv', '--outdir', outDir, file], profile);
  const load1 = load();
  const resave = office(['--convert-to', 'xlsx', '--outdir', outDir, file], profile);
  fs.rmSync(profile, { recursive: true, force: true });
  fs.rmSync(outDir, { recursive: true, force: true });
  return { open: open.ms, convert: resave.ms, memory: Math.max(open.peakMb, resave.peakMb), load: { open: load1, save: load() } };
}

const fmtS = (ms) => (Number.isFinite(ms) ? `${(ms / 1000).toFixed(2)} s` : 'n/a');
const fmtMs = (ms) => (Number.isFinite(ms) ? `${Math.round(ms)} ms` : 'n/a');
const fmtMb = (mb) => (Number.isFinite(mb) ? `${(mb / 1024).toFixed(2)} GB` : 'n/a');

for (const file of files) {
  const name = path.basename(file);
  console.log(`\n== ${name} (${(fs.statSync(file).size / 1e6).toFixed(1)} MB), ${runs} runs, ${new Date().toISOString()}`);
  const app = [];
  for (let i = 0; i < runs; i++) {
    const f = await appRun(file, path.join(work, `saved-${i}.xlsx`));
    app.push(f);
    console.log(`app run ${i + 1}: start-up ${fmtS(f.startup)}, open ${fmtS(f.open)} (${f.extent}), keystroke ${fmtMs(f.keystroke)}, ` +
      `Enter ${fmtMs(f.commit)}, second key ${fmtMs(f.secondKeystroke)}, save as ${fmtS(f.save)} (${f.savedMb.toFixed(1)} MB; ` +
      `${fmtS(f.saveWaited)} of it waiting for formula results), ` +
      `peak memory ${fmtMb(f.memory)} ${JSON.stringify(Object.fromEntries(Object.entries(f.memoryByProcess).map(([k, v]) => [k, Math.round(v / 1024)])))} MB; ` +
      `load ${JSON.stringify(f.load)}`);
  }
  const lo = [];
  if (!values['no-office']) {
    for (let i = 0; i < runs; i++) {
      const o = officeRun(file);
      lo.push(o);
      console.log(`LibreOffice run ${i + 1}: open ${fmtS(o.open)}, xlsx->xlsx ${fmtS(o.convert)}, peak memory ${fmtMb(o.memory)}; load ${JSON.stringify(o.load)}`);
    }
  }
  const m = (list, key) => median(list.map((x) => x[key]));
  const loOpen = m(lo, 'open');
  const loSave = m(lo, 'convert') - loOpen;
  const rows = [
    ['start-up to usable grid', fmtS(m(app, 'startup')), '', NaN],
    ['open -> drawn grid', fmtS(m(app, 'open')), fmtS(loOpen), loOpen / m(app, 'open')],
    ['keystroke -> drawn', fmtMs(m(app, 'keystroke')), '', NaN],
    ['Enter -> cell drawn', fmtMs(m(app, 'commit')), '', NaN],
    ['second keystroke -> drawn', fmtMs(m(app, 'secondKeystroke')), '', NaN],
    ['save as .xlsx -> on disk', fmtS(m(app, 'save')), fmtS(loSave), loSave / m(app, 'save')],
    ['  of which waiting for the edit\'s formula results', fmtS(m(app, 'saveWaited')), '', NaN],
    ['  the save\'s own work', fmtS(m(app, 'saveOwn')), fmtS(loSave), loSave / m(app, 'saveOwn')],
    ['peak memory after open', fmtMb(m(app, 'memory')), fmtMb(m(lo, 'memory')), m(lo, 'memory') / m(app, 'memory')],
  ];
  console.log(`\n${name}: medians of ${runs} (ratio = LibreOffice / app; above 1 the app is faster or smaller)`);
  console.log('| measure | app | LibreOffice | ratio |\n|---|---|---|---|');
  for (const [label, a, b, ratio] of rows) console.log(`| ${label} | ${a} | ${b} | ${Number.isFinite(ratio) ? `${ratio.toFixed(2)}x` : ''} |`);
}
process.exit(0);
