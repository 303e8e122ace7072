// Drives the real Quillary application over WebDriver (Debian's WebKitWebDriver), the way a user's
// session would: the driver starts `sketchloom-desktop --automation` with automation allowed by
// the environment, and every test gets a private XDG_CONFIG_HOME. Run under Xvfb and a private
// D-Bus session (scripts/run-tests.mjs does both).
import { execFile, spawn } from 'node:child_process';
import { closeSync, mkdtempSync, openSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http/index.js';

const root = resolve(new URL('.', import.meta.url).pathname, '../../..');
export const buildDir = process.env.QUILLARY_BUILD ?? join(root, 'build');
export const appBinary = join(buildDir, 'sketchloom-desktop');
const run = promisify(execFile);

async function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

async function waitFor(check, { timeout = 15000, interval = 100, what = 'condition' } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    try {
      const value = await check();
      if (value) return value;
    } catch {
      // not ready yet
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, interval));
  }
}
export { waitFor };

/**
 * Starts the application and returns a handle:
 *   driver            the selenium WebDriver session on the main window
 *   configHome        the private XDG_CONFIG_HOME (application data lives in configHome/com.quillary.studio)
 *   invoke(name, args)         a command through the page's channel: {ok, value} or {ok:false, error}
 *   record(event)     starts recording an event's payloads in the page; events(event) reads them
 *   activateMenu(id)  activates a menu item through the actions GApplication exports on D-Bus
 *   close()           ends the session and the application, removes the temporary folder
 */
export async function launchApp({ env = {}, configHome: reuse } = {}) {
  // A given configHome (a restart over the same data) stays in place when the session closes.
  const configHome = reuse ?? mkdtempSync(join(tmpdir(), 'quillary-app-'));
  const port = await freePort();
  // The driver and the application it starts share a process group of their own, so closing
  // ends both even when the application outlives the session; their output goes to a file,
  // never to a pipe a left-over process could hold open.
  const logPath = join(mkdtempSync(join(tmpdir(), 'quillary-driver-')), 'driver.log');
  const log = openSync(logPath, 'w');
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
    stdio: ['ignore', log, log],
    detached: true,
    env: { ...process.env, XDG_CONFIG_HOME: configHome, QUILLARY_ALLOW_AUTOMATION: '1', QUILLARY_SOFTWARE_RENDERING: '1',
      GTK_A11Y: 'none', ...env },
  });
  closeSync(log);
  const exited = new Promise((r) => driverProcess.once('exit', r).once('error', r));
  const killGroup = () => {
    try {
      process.kill(-driverProcess.pid, 'SIGKILL');
    } catch {
      // already gone
    }
  };

  const url = `http://127.0.0.1:${port}`;
  await waitFor(async () => (await fetch(`${url}/status`)).ok, { what: 'WebKitWebDriver' });
  const capabilities = {
    'webkitgtk:browserOptions': { binary: appBinary, args: ['--automation'] },
  };
  let driver;
  try {
    driver = await WebDriver.createSession(new Executor(new HttpClient(url)), capabilities);
    await waitFor(() => driver.executeScript('return document.readyState === "complete" && !!window.__quillary'), {
      what: 'the editor page',
    });
  } catch (error) {
    killGroup();
    if (!reuse) rmSync(configHome, { recursive: true, force: true });
    throw new Error(`${error.message}\n${readFileSync(logPath, 'utf8')}`);
  }

  const app = {
    driver,
    configHome,
    dataDir: join(configHome, 'com.quillary.studio'),
    invoke(name, args = {}) {
      return driver.executeAsyncScript(
        `const [name, args, done] = arguments;
         window.__quillary.invoke(name, args).then((value) => done({ ok: true, value }), (error) => done({ ok: false, error }));`,
        name,
        args,
      );
    },
    async record(event) {
      await driver.executeScript(
        `const event = arguments[0];
         window.__recorded ??= {};
         if (!window.__recorded[event]) {
           window.__recorded[event] = [];
           window.__quillary.listen(event, (payload) => window.__recorded[event].push(payload));
         }`,
        event,
      );
    },
    events(event) {
      return driver.executeScript('return (window.__recorded ?? {})[arguments[0]] ?? []', event);
    },
    async waitForEvent(event, count = 1) {
      return waitFor(async () => {
        const seen = await app.events(event);
        return seen.length >= count ? seen : null;
      }, { what: `event ${event}` });
    },
    /** Focuses the window whose whole title matches (the main window by default) and types a key chord. */
    async pressKeys(chord, title = '.* Quillary') {
      await run('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`, 'windowfocus', '--sync']);
      await run('xdotool', ['key', '--clearmodifiers', chord]);
    },
    /** Chooses a menu item as a click would: custom items by id, editing items as ('edit', 'Undo'). */
    async activateMenu(id, action = 'menu') {
      await run('gdbus', ['call', '--session', '--dest', 'com.quillary.studio', '--object-path', '/com/quillary/studio',
        '--method', 'org.gtk.Actions.Activate', action, `[<'${id}'>]`, '{}']);
    },
    /** Drops files on the main window at (x, y) through the rig's drop action, as GTK would deliver them. */
    async dropFiles(paths, x, y) {
      const list = `[${paths.map((p) => `'${p.replace(/'/g, "\\'")}'`).join(', ')}]`;
      await run('gdbus', ['call', '--session', '--dest', 'com.quillary.studio', '--object-path', '/com/quillary/studio',
        '--method', 'org.gtk.Actions.Activate', 'test-drop', `[<(@as ${list}, ${x.toFixed(1)}, ${y.toFixed(1)})>]`, '{}']);
    },
    /** The application's process id (the driver's child). */
    async appPid() {
      const { stdout } = await run('ps', ['-o', 'pid=,comm=', '--ppid', String(driverProcess.pid)]);
      const line = stdout.split('\n').find((l) => l.includes('sketchloom-desk'));
      return line ? Number(line.trim().split(/\s+/)[0]) : null;
    },
    async close() {
      try {
        await driver.quit();
      } catch {
        // the application may already be gone
      }
      killGroup();
      await exited;
      if (!reuse) rmSync(configHome, { recursive: true, force: true });
      rmSync(dirname(logPath), { recursive: true, force: true });
    },
  };
  return app;
}
