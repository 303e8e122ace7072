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

// GVariant text as gdbus prints it, read as JSON: tuples and arrays become arrays, variants their
// contents, type annotations disappear.
function parseVariant(text) {
  const tokens = text.match(/'(?:[^'\\]|\\.)*'|"(?:[^"\\]|\\.)*"|-?\d+(?:\.\d+)?|[()[\]{}<>,:]|[a-z0-9]+/g) ?? [];
  const json = [];
  for (const token of tokens) {
    if (token === '(') json.push('[');
    else if (token === ')') json.push(']');
    else if (token === '<' || token === '>' || /^(u?int\d+|byte|double|boolean|@\w+)$/.test(token)) continue;
    else if (token.startsWith("'") || token.startsWith('"')) json.push(JSON.stringify(token.slice(1, -1).replace(/\\(.)/g, '$1')));
    else json.push(token);
  }
  return JSON.parse(json.join(' ').replace(/,\s*([\]}])/g, '$1'));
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
 * `args` are passed to the application after "--automation"; `binary` starts another build of it.
 */
export async function launchApp({ env = {}, configHome: reuse, args = [], binary = appBinary } = {}) {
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
    'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] },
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
    /**
     * Drops files on the main window with the real pointer at (x, y) of the window: the rig's drop
     * action takes the pointer's place as GTK would report a drop there (the rig has no X drag source).
     */
    async dropFiles(paths, x, y) {
      await run('xdotool', ['search', '--onlyvisible', '--name', '^.* Quillary$', 'mousemove', '--sync', '--window', '%1',
        String(Math.round(x)), String(Math.round(y))]);
      const list = `[${paths.map((p) => `'${p.replace(/'/g, "\\'")}'`).join(', ')}]`;
      await run('gdbus', ['call', '--session', '--dest', 'com.quillary.studio', '--object-path', '/com/quillary/studio',
        '--method', 'org.gtk.Actions.Activate', 'test-drop', `[<@as ${list}>]`, '{}']);
    },
    /** Switches the X keyboard layout (e.g. "ru"); the server's keymap, so restore it afterwards. */
    async setLayout(layout) {
      await run('setxkbmap', [layout]);
    },
    /** The menu bar as exported on the session bus: menu titles, and "title/label" for every item. */
    async menuBar() {
      const { stdout } = await run('gdbus', ['call', '--session', '--dest', 'com.quillary.studio', '--object-path',
        '/com/quillary/studio/menus/menubar', '--method', 'org.gtk.Menus.Start', `[${[...Array(64).keys()].join(', ')}]`]);
      const groups = new Map();
      for (const [group, menu, items] of parseVariant(stdout)[0]) groups.set(`${group}/${menu}`, items);
      const labels = [];
      const walk = (link, title) => {
        for (const item of groups.get(`${link[0]}/${link[1]}`) ?? []) {
          if (item[':section']) walk(item[':section'], title);
          else if (item[':submenu']) {
            labels.push(item.label);
            walk(item[':submenu'], item.label);
          } else if (item.label !== undefined) labels.push(`${title}/${item.label}`);
        }
      };
      walk([0, 0], '');
      return labels;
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
