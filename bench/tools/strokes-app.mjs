// The application side of the strokes benchmark: the real application under Xvfb (software
// rendering, over WebDriver as the app tests drive it) draws a pencil or watercolor stroke on an
// empty drawing with pointer events on the canvas, a few samples per frame, releases it and starts
// the next stroke right after. Timed from inside the page, from the release: the longest gap
// between frames until the stroke has landed, how long the next press waited and took, when that
// stroke's first ink showed and when the released stroke showed on the drawing, and the longest
// frame gap while it settles (the 300 ms after it showed: its PNG being encoded, the redraws that
// follow), and the longest the page's thread was held meanwhile. Run on its own,
// this file is the child that a display and a session bus of its own are made for; it prints its
// rows as JSON on the last line.
import { spawnSync } from 'node:child_process';

/**
 * Runs the child under Xvfb with the application of a build folder (QUILLARY_BUILD's unless given);
 * returns its rows, or null with the reason printed.
 */
export function benchApp(cases, build = process.env.QUILLARY_BUILD) {
  const env = build ? { ...process.env, QUILLARY_BUILD: build } : process.env;
  const result = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1400x900x24', 'dbus-run-session', '--', process.execPath,
    new URL(import.meta.url).pathname, JSON.stringify(cases)], { encoding: 'utf8', env, stdio: ['ignore', 'pipe', 'inherit'], timeout: 20 * 60 * 1000 });
  try {
    return JSON.parse(result.stdout?.trim().split('\n').at(-1) ?? '');
  } catch {
    console.log(`application under Xvfb: no figures (${result.error?.message ?? `exit ${result.status}`})`);
    return null;
  }
}

const releaseScript = `
  const [points, done] = arguments;
  const frame = () => new Promise((r) => requestAnimationFrame(() => r(performance.now())));
  const upper = document.querySelector('#paper .upper-canvas');
  const lower = document.querySelector('#paper .lower-canvas');
  const box = upper.getBoundingClientRect();
  const send = (type, x, y) => upper.dispatchEvent(new MouseEvent(type, { clientX: box.left + x, clientY: box.top + y,
    button: 0, buttons: type === 'mouseup' ? 0 : 1, bubbles: true, cancelable: true, composed: true }));
  const ratio = upper.width / box.width;
  const inked = (canvas, x, y) => canvas.getContext('2d').getImageData(x * ratio, y * ratio, 40 * ratio, 40 * ratio).data.some((v, i) => i % 4 === 3 && v > 0);
  // Rows of 500 samples, 2 px apart, across the canvas; the next stroke goes below them.
  const track = Array.from({ length: points }, (_, i) => [40 + (i % 500) * 2, 60 + Math.floor(i / 500) * 90 + Math.sin(i / 12) * 20]);
  (async () => {
    await frame();
    send('mousedown', ...track[0]);
    for (let i = 1; i < track.length; i++) {
      send('mousemove', ...track[i]);
      if (i % 8 === 0) await frame();
    }
    for (let i = 0; i < 10; i++) await frame();
    const frames = [];
    let running = true;
    const loop = (t) => { frames.push(t); if (running) requestAnimationFrame(loop); };
    requestAnimationFrame(loop);
    // WebKit has no long-task timing: a message passed round and round shows how long the page's
    // thread was held (the longest wait between two turns, from the release on).
    const turns = new MessageChannel();
    let held = 0;
    let lastTurn = performance.now();
    let releasedAt = Infinity;
    turns.port1.onmessage = () => {
      const now = performance.now();
      if (lastTurn >= releasedAt) held = Math.max(held, now - lastTurn);
      lastTurn = now;
      if (running) turns.port2.postMessage(0);
    };
    turns.port2.postMessage(0);
    const quiet = performance.now();
    await new Promise((r) => setTimeout(r, 500));
    const idle = Math.max(0, ...frames.slice(1).map((t, i) => (frames[i] >= quiet ? t - frames[i] : 0)));
    await frame();
    const start = performance.now();
    releasedAt = start;
    send('mouseup', ...track.at(-1));
    const asked = performance.now();
    const pressed = await new Promise((resolve) => setTimeout(() => {
      const t = performance.now();
      send('mousedown', 200, 480);
      send('mousemove', 240, 500);
      resolve({ waited: t - asked, took: performance.now() - t });
    }, 0));
    let landed = 0;
    let firstInk = 0;
    const [lx, ly] = track[Math.floor(track.length / 2)];
    while (!landed || !firstInk) {
      await frame();
      if (!landed && inked(lower, lx - 20, ly - 20)) landed = performance.now() - start;
      if (!firstInk && inked(upper, 200, 470)) firstInk = performance.now() - start;
      if (performance.now() - start > 30000) break;
    }
    const landedAt = performance.now();
    while (performance.now() - landedAt < 300) await frame();
    running = false;
    send('mouseup', 240, 500);
    for (let i = 0; i < 5; i++) await frame();
    const longest = (from, to) => {
      let gap = 0;
      for (let i = 1; i < frames.length; i++) if (frames[i] > from && frames[i - 1] < to) gap = Math.max(gap, frames[i] - Math.max(frames[i - 1], from));
      return gap;
    };
    const gap = longest(start, start + landed);
    done({ idle, landed, gap, settle: longest(start, landedAt + 300), task: held, waited: pressed.waited, took: pressed.took, firstInk });
  })();`;

async function child(cases) {
  const { launchEditor, openEmptyDrawing, pressKey } = await import('../../tests/app/lib/editor.mjs');
  const editor = await launchEditor('quillary-bench-strokes-');
  const rows = [];
  try {
    await editor.app.driver.manage().setTimeouts({ script: 120000 });
    let drawing = 0;
    for (const { kind, points, runs } of cases) {
      // A fresh drawing per case keeps the canvas from filling up.
      await openEmptyDrawing(editor, `strokes-${(drawing += 1)}`, 'paper');
      await pressKey(editor.app, kind === 'pencil' ? '3' : '4');
      await new Promise((done) => setTimeout(done, 2500)); // the brushes warm up once chosen
      for (let r = 0; r < runs; r += 1) rows.push({ kind, points, ...(await editor.app.driver.executeAsyncScript(releaseScript, points)) });
    }
  } catch (error) {
    console.error(`application strokes: ${error.message}`);
  } finally {
    await editor.close();
  }
  console.log(JSON.stringify(rows));
}

if (process.argv[1] === new URL(import.meta.url).pathname) await child(JSON.parse(process.argv[2]));
