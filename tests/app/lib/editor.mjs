// Helpers for driving the editor page: scripted dialog answers, the page's visible state, screenshots.
import { execFile } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { promisify } from 'node:util';
import { buildDir, launchApp, waitFor } from './app.mjs';

const run = promisify(execFile);

/**
 * One editor for a test file: a scratch folder, the scripted dialog answers file inside it and the
 * application started on them (with `env` added to its environment, over a given XDG_CONFIG_HOME
 * that the caller removes; `binary` for another build). `close()` ends the application and removes
 * the folder.
 */
export async function launchEditor(prefix, { env = {}, configHome, binary } = {}) {
  const work = mkdtempSync(join(tmpdir(), prefix));
  const answers = join(work, 'dialog-answers.txt');
  writeFileSync(answers, '');
  const app = await launchApp({ env: { ...env, QUILLARY_TEST_DIALOG_ANSWERS: answers }, configHome, binary });
  await whenReady(app);
  return {
    app,
    work,
    answers,
    async close() {
      await app.close();
      rmSync(work, { recursive: true, force: true });
    },
  };
}

/** Queues answers for the next native file dialogs: a path chooses it, null cancels. */
export function answerDialogs(file, ...paths) {
  writeFileSync(file, paths.map((p) => JSON.stringify(p)).join('\n'));
}

export async function whenReady(app) {
  // Ready, and done with its first view: menu commands are ignored while a document operation runs.
  await waitFor(() => app.driver.executeScript('return document.body.dataset.ready === "true" && !document.getElementById("studio").inert'), { what: 'start-up' });
}

/** What a user sees: tab names, the active one, status line, state, badge, message, launcher. */
export function pageState(app) {
  return app.driver.executeScript(`
    const shown = (id) => { const e = document.getElementById(id); return e.hidden ? null : e.textContent; };
    const tabs = [...document.querySelectorAll('#tab-list .tab')];
    const studio = document.getElementById('studio');
    return {
      tabs: tabs.map((t) => t.querySelector('.tab-label').textContent),
      canvasTabs: tabs.filter((t) => t.classList.contains('tab-canvas')).length,
      active: tabs.find((t) => t.classList.contains('active'))?.querySelector('.tab-label').textContent ?? null,
      status: document.getElementById('status').textContent,
      docState: studio.dataset.docState,
      badge: shown('status-badge'),
      message: shown('message'),
      launcher: studio.classList.contains('launcher-active'),
      busy: studio.inert,
    };`);
}

/** Writes an empty drawing on `paper` into the editor's scratch folder and opens it; returns its path. */
export async function openEmptyDrawing({ app, work, answers }, name, paper) {
  const path = join(work, `${name}.quillary`);
  writeFileSync(path, JSON.stringify({ version: 4, json: { version: '7.4.0', objects: [] }, background: paper, updatedAt: 1 }));
  await openThroughDialog(app, answers, path);
  return path;
}

/** The objects saved in a drawing file. */
export const savedObjects = (path) => JSON.parse(readFileSync(path, 'utf8')).json.objects;

/** Waits until a drawing file holds `n` objects and returns them. */
export const waitForSaved = (path, n) =>
  waitFor(() => (savedObjects(path).length === n ? savedObjects(path) : null), { what: `${n} saved objects` });

/** Opens a drawing through the File menu with the dialog answering `path`. */
export async function openThroughDialog(app, answers, path) {
  answerDialogs(answers, path);
  await app.activateMenu('open');
  const name = basename(path).replace(/\.(quillary|sketchloom)$/i, '');
  return waitFor(async () => {
    const state = await pageState(app);
    return state.active === name && !state.busy ? state : null;
  }, { what: `the tab of ${name}` });
}

async function windowId(title) {
  const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`]);
  return stdout.trim().split('\n')[0];
}

/**
 * Saves a picture of a window (title matched whole, the main window by default) to build/artifacts
 * and answers what it shows: its size, mean brightness (0 black … 1 white) and number of colours.
 * Taken from the X server: the driver's own snapshot can stall while the canvas repaints.
 */
export async function screenshot(name, title = '.* Quillary') {
  const dir = join(buildDir, 'artifacts');
  mkdirSync(dir, { recursive: true });
  await new Promise((resolve) => setTimeout(resolve, 600));
  const file = join(dir, name);
  await run('import', ['-window', await windowId(title), file]);
  const { stdout } = await run('convert', [file, '-format', '%w %h %[fx:mean] %k', 'info:']);
  const [width, height, brightness, colours] = stdout.trim().split(' ').map(Number);
  return { width, height, brightness, colours };
}

/** A picture of a drawn window: not blank, not one flat colour. */
export function assertPainted(picture, what) {
  if (!(picture.width > 200 && picture.height > 200 && picture.colours > 16))
    throw new Error(`${what} looks blank: ${JSON.stringify(picture)}`);
}

/**
 * The main window's pixels as the X server shows them, addressed in page coordinates: the web
 * view fills the window below the menu bar.
 */
export async function screenPixels(app) {
  await new Promise((resolve) => setTimeout(resolve, 400));
  const { stdout } = await run('import', ['-window', await windowId('.* Quillary'), '-depth', '8', 'ppm:-'], { encoding: 'buffer', maxBuffer: 1 << 26 });
  const header = /^P6\s+(\d+)\s+(\d+)\s+\d+\s/.exec(stdout.subarray(0, 40).toString('latin1'));
  const [width, height] = [Number(header[1]), Number(header[2])];
  const pageHeight = await app.driver.executeScript('return innerHeight');
  const offset = header[0].length + (height - pageHeight) * width * 3;
  return {
    pixel(x, y) {
      const i = offset + (Math.round(y) * width + Math.round(x)) * 3;
      return [stdout[i], stdout[i + 1], stdout[i + 2]];
    },
  };
}

/** How many pixels of a page rectangle differ clearly between two screen captures. */
export function changedPixels(before, after, { left, top, width, height }) {
  let changed = 0;
  for (let y = top; y < top + height; y += 1) {
    for (let x = left; x < left + width; x += 1) {
      const [a, b] = [before.pixel(x, y), after.pixel(x, y)];
      if (Math.max(...a.map((v, i) => Math.abs(v - b[i]))) > 40) changed += 1;
    }
  }
  return changed;
}

/** The canvas area's box in page coordinates. */
export const canvasBox = (app) =>
  app.driver.executeScript('const b = document.querySelector("#paper .upper-canvas").getBoundingClientRect(); return { left: b.left, top: b.top, width: b.width, height: b.height };');

/**
 * Drags across the canvas, points given from its centre, with a slight wave so strokes are not
 * straight lines. The driver offers no pointer actions here, so the page receives the events a
 * mouse sends, one move per animation frame.
 */
export const dragOnCanvas = (app, from, to, { steps = 12, wave = 8 } = {}) => app.driver.executeAsyncScript(`
  const [from, to, steps, wave, done] = arguments;
  const canvas = document.querySelector('#paper .upper-canvas');
  const box = canvas.getBoundingClientRect();
  const at = ([x, y]) => ({ clientX: box.left + box.width / 2 + x, clientY: box.top + box.height / 2 + y });
  const send = (type, point, buttons) => canvas.dispatchEvent(new MouseEvent(type, {
    ...at(point), button: 0, buttons, bubbles: true, cancelable: true, composed: true }));
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  (async () => {
    send('mousedown', from, 1);
    for (let i = 1; i <= steps; i += 1) {
      await frame();
      const p = [from[0] + ((to[0] - from[0]) * i) / steps, from[1] + ((to[1] - from[1]) * i) / steps + Math.sin(i) * wave];
      send('mousemove', p, 1);
    }
    send('mouseup', to, 0);
    await frame();
    done();
  })();`, from, to, steps, wave);

/** A click on the canvas, the point given from its centre. */
export const clickOnCanvas = (app, point) => dragOnCanvas(app, point, point, { steps: 1, wave: 0 });

/** A key press delivered to the page, as the web view passes on keys the menus do not take. */
export const pressKey = (app, key, modifiers = {}) => app.driver.executeScript(
  'window.dispatchEvent(new KeyboardEvent("keydown", { key: arguments[0], ...arguments[1], bubbles: true, cancelable: true }));', key, modifiers);

/**
 * Real X pointer input on the main window, points in page coordinates (the web view fills the
 * window below the menu bar): move, press and release as a hand would, through xdotool.
 */
export async function xPointer(app) {
  const id = await windowId('.* Quillary');
  const { stdout } = await run('xdotool', ['getwindowgeometry', id]);
  const windowHeight = Number(/Geometry: \d+x(\d+)/.exec(stdout)[1]);
  const offset = windowHeight - (await app.driver.executeScript('return innerHeight'));
  const xdo = (...args) => run('xdotool', args);
  const move = (x, y) => xdo('mousemove', '--window', id, '--sync', String(Math.round(x)), String(Math.round(y + offset)));
  return {
    move,
    down: (button = 1) => xdo('mousedown', String(button)),
    up: (button = 1) => xdo('mouseup', String(button)),
    async click(x, y, button = 1) {
      await move(x, y);
      await xdo('click', String(button));
    },
    /** Presses at `from`, moves in steps to `to` (optionally holding keys), releases unless asked not to. */
    async drag(from, to, { steps = 10, keys = [], release = true } = {}) {
      await move(...from);
      for (const key of keys) await xdo('keydown', key);
      await xdo('mousedown', '1');
      for (let i = 1; i <= steps; i += 1) {
        await move(from[0] + ((to[0] - from[0]) * i) / steps, from[1] + ((to[1] - from[1]) * i) / steps);
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
      if (!release) return;
      await xdo('mouseup', '1');
      for (const key of keys) await xdo('keyup', key);
    },
  };
}

/** The page box of the first element matching a selector. */
export const elementBox = (app, selector) => app.driver.executeScript(
  'const b = document.querySelector(arguments[0])?.getBoundingClientRect(); return b && { left: b.left, top: b.top, width: b.width, height: b.height, x: b.left + b.width / 2, y: b.top + b.height / 2 };',
  selector);

/** Runs a step with a key held down through X (a modifier for clicks and drags). */
export async function holding(key, step) {
  await run('xdotool', ['keydown', key]);
  try {
    return await step();
  } finally {
    await run('xdotool', ['keyup', key]);
  }
}

/** Where page point (0, 0) of the main window is on the X screen: the web view fills the window below the menu bar. */
async function pageOrigin(app) {
  const { stdout } = await run('xdotool', ['getwindowgeometry', '--shell', await windowId('.* Quillary')]);
  const geometry = Object.fromEntries(stdout.trim().split('\n').map((line) => line.split('=')));
  const innerHeight = await app.driver.executeScript('return innerHeight');
  return { x: Number(geometry.X), y: Number(geometry.Y) + Number(geometry.HEIGHT) - innerHeight };
}

/**
 * Drags across the canvas with the X pointer, as a hand on the mouse would (xdotool on the Xvfb
 * display); points are given from the canvas centre.
 */
export async function pointerDrag(app, from, to, { steps = 10 } = {}) {
  const origin = await pageOrigin(app);
  const box = await canvasBox(app);
  const screen = ([x, y]) => [String(Math.round(origin.x + box.left + box.width / 2 + x)), String(Math.round(origin.y + box.top + box.height / 2 + y))];
  await run('xdotool', ['mousemove', ...screen(from)]);
  await run('xdotool', ['mousedown', '1']);
  for (let i = 1; i <= steps; i += 1) {
    await run('xdotool', ['mousemove', ...screen([from[0] + ((to[0] - from[0]) * i) / steps, from[1] + ((to[1] - from[1]) * i) / steps])]);
  }
  await run('xdotool', ['mouseup', '1']);
}

/** Moves the X pointer over the canvas without a button, point given from the canvas centre. */
export async function pointerMove(app, points) {
  const origin = await pageOrigin(app);
  const box = await canvasBox(app);
  for (const [x, y] of points) {
    await run('xdotool', ['mousemove', String(Math.round(origin.x + box.left + box.width / 2 + x)), String(Math.round(origin.y + box.top + box.height / 2 + y))]);
  }
}

/**
 * Real X pointer input on the main window, points as [x, y] in page coordinates: move, click and
 * drag (with an optional waypoint) as a hand on a mouse would.
 */
export async function pagePointer(app) {
  const origin = await pageOrigin(app);
  const move = ([x, y]) => run('xdotool', ['mousemove', String(Math.round(origin.x + x)), String(Math.round(origin.y + y))]);
  const pause = () => new Promise((resolve) => setTimeout(resolve, 30));
  return {
    move,
    async click(point) {
      await move(point);
      await run('xdotool', ['click', '1']);
    },
    async drag(from, to, { steps = 10, via } = {}) {
      await move(from);
      await run('xdotool', ['mousedown', '1']);
      let at = from;
      for (const next of via ? [via, to] : [to]) {
        for (let i = 1; i <= steps; i += 1) {
          await move([at[0] + ((next[0] - at[0]) * i) / steps, at[1] + ((next[1] - at[1]) * i) / steps]);
          await pause();
        }
        at = next;
      }
      await run('xdotool', ['mouseup', '1']);
    },
  };
}
