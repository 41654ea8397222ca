// A small W3C WebDriver client over fetch, enough to drive the real app through WebKitWebDriver.
import { spawn } from 'node:child_process';
import net from 'node:net';
import path from 'node:path';
import fs from 'node:fs';
import os from 'node:os';

export const ROOT = path.resolve(new URL('../../..', import.meta.url).pathname);
// TOVALS_APP_BINARY points the tests at another build of the app.
export const APP_BINARY = path.resolve(ROOT, process.env.TOVALS_APP_BINARY ?? 'build/bin/orva-tovals');
// The package checker of the shared tools beside the project (../shared, or TOVALS_SHARED_DIR); null
// where they are not laid out.
export const OOXML_CHECKER = (() => {
  const file = path.join(process.env.TOVALS_SHARED_DIR ?? path.join(ROOT, '..', 'shared'), 'tools', 'ooxml_check.py');
  return fs.existsSync(file) ? file : null;
})();

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on('error', reject);
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Starts WebKitWebDriver with a private data folder, so the app's stored state never leaks between runs. */
export async function startDriver() {
  const port = await freePort();
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'tovals-e2e-'));
  const env = {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CACHE_HOME: path.join(home, 'cache'),
    XDG_CONFIG_HOME: path.join(home, 'config'),
    GSETTINGS_BACKEND: 'memory',
    NO_AT_BRIDGE: '1',
  };
  // Its own process group: the app and WebKit's helper processes it starts inherit the log pipes, and
  // one of them left alive would keep this test process (and the run) waiting on those pipes for ever.
  const proc = spawn('WebKitWebDriver', [`--port=${port}`], { env, stdio: ['ignore', 'pipe', 'pipe'], detached: true });
  let log = '';
  proc.stdout.on('data', (d) => { log += d; });
  proc.stderr.on('data', (d) => { log += d; });
  const base = `http://127.0.0.1:${port}`;
  for (let i = 0; i < 100; i++) {
    try {
      const r = await fetch(`${base}/status`);
      if (r.ok) break;
    } catch { /* not up yet */ }
    await sleep(100);
  }
  return {
    base, home, proc,
    log: () => log,
    async stop() {
      const group = (signal) => { try { process.kill(-proc.pid, signal); } catch { /* already gone */ } };
      group('SIGTERM');
      await new Promise((r) => {
        if (proc.exitCode !== null || proc.signalCode !== null) return r();
        proc.once('exit', r);
        setTimeout(r, 3000).unref();
      });
      group('SIGKILL');
      proc.stdout.destroy();
      proc.stderr.destroy();
      proc.unref();
      fs.rmSync(home, { recursive: true, force: true });
    },
  };
}

export class Session {
  constructor(base, id) { this.base = base; this.id = id; }

  static async create(driver, args = ['--automation']) {
    const body = {
      capabilities: {
        alwaysMatch: { 'webkitgtk:browserOptions': { binary: APP_BINARY, args } },
      },
    };
    const r = await fetch(`${driver.base}/session`, { method: 'POST', body: JSON.stringify(body) });
    const json = await r.json();
    if (!r.ok) throw new Error(`session not created: ${JSON.stringify(json)}\n${driver.log()}`);
    return new Session(driver.base, json.value.sessionId);
  }

  async cmd(method, route, body) {
    const r = await fetch(`${this.base}/session/${this.id}${route}`, {
      method,
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(120000),  // a hung driver fails the test instead of stalling the run
    });
    const json = await r.json();
    if (!r.ok) {
      const err = new Error(`${method} ${route}: ${json.value?.error}: ${json.value?.message}`);
      err.webdriver = json.value;
      throw err;
    }
    return json.value;
  }

  execute(script, args = []) { return this.cmd('POST', '/execute/sync', { script, args }); }
  executeAsync(script, args = []) { return this.cmd('POST', '/execute/async', { script, args }); }
  windowRect() { return this.cmd('GET', '/window/rect'); }
  setWindowRect(rect) { return this.cmd('POST', '/window/rect', rect); }
  title() { return this.cmd('GET', '/title'); }
  url() { return this.cmd('GET', '/url'); }
  async screenshot() { return Buffer.from(await this.cmd('GET', '/screenshot'), 'base64'); }
  setTimeouts(t) { return this.cmd('POST', '/timeouts', t); }

  /** Polls a page expression until it is truthy. */
  async waitFor(expression, timeoutMs = 60000) {
    const end = Date.now() + timeoutMs;
    let last;
    while (Date.now() < end) {
      last = await this.execute(`return (${expression});`);
      if (last) return last;
      await sleep(200);
    }
    throw new Error(`timed out waiting for ${expression} (last: ${JSON.stringify(last)})`);
  }

  /** Runs an async page function body (it may use await) and returns its value or throws its error. */
  async run(body, args = []) {
    const script = `const done = arguments[arguments.length - 1];
      (async (...args) => { ${body} })(...Array.prototype.slice.call(arguments, 0, -1))
        .then((value) => done({ ok: true, value }), (e) => done({ ok: false, error: String(e && e.message !== undefined ? e.message : e) }));`;
    const r = await this.executeAsync(script, args);
    if (!r.ok) throw new Error(r.error);
    return r.value;
  }

  async close() {
    // Bounded: a driver that never answers the quit must not hold the test run open.
    try { await fetch(`${this.base}/session/${this.id}`, { method: 'DELETE', signal: AbortSignal.timeout(20000) }); } catch { /* gone */ }
  }
}

/** The app started under a fresh driver, its grid ready; a failed start leaves no driver behind. */
export async function openApp({ scriptTimeout = 60000, args } = {}) {
  const driver = await startDriver();
  try {
    const session = await Session.create(driver, args);
    await session.setTimeouts({ script: scriptTimeout });
    // Ready, and no longer under the splash (at least 1.5 s), where a click would land.
    await session.waitFor(`document.documentElement.dataset.tovalsGrid === 'ready' && !document.querySelector('.tovals-splash')`, 90000);
    return { driver, session };
  } catch (error) {
    await driver.stop();
    throw error;
  }
}

/** The app as openApp starts it, with our calculation (the default) started and the engine loaded. */
export async function openAppCalculating(options) {
  const app = await openApp(options);
  try {
    await app.session.waitFor(`!!window.__tovalsCalculation && document.documentElement.dataset.tovalsEngine === 'ready'`, 60000);
    return app;
  } catch (error) {
    await closeApp(app);
    throw error;
  }
}

export async function closeApp({ driver, session } = {}) {
  await session?.close();
  await driver?.stop();
}
