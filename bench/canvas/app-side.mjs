// The application side of the large-drawing benchmark: the real application under Xvfb (over
// WebDriver, as the app tests drive it) opens the seeded drawing from disk through its Open
// command, pans it with wheel events on the canvas (10 px per frame), fits it with the zoom
// button, and is timed from inside the page. Once with software rendering and once with WebKit's
// default acceleration policy. Run on its own, this file is the child that a display and a
// session bus of its own are made for; it prints its rows as JSON on the last line.
import { spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

// QUILLARY_BENCH_RENDERING=software|default measures one of the two.
const MODES = [['app (software)', '1', 'software'], ['app (default)', '0', 'default']]
  .filter(([, , name]) => !process.env.QUILLARY_BENCH_RENDERING || process.env.QUILLARY_BENCH_RENDERING === name);
// QUILLARY_BENCH_BEFORE_BUILD=<folder holding another build's sketchloom-desktop and quillary-studio.so>
// measures that build too, each size alternately with this one, so that both meet the same load.
const BEFORE = process.env.QUILLARY_BENCH_BEFORE_BUILD;
const BUILDS = [...(BEFORE ? [[', before', join(BEFORE, 'sketchloom-desktop')]] : []), ['', undefined]];

/** Runs the child under Xvfb and adds its rows to the table. */
export async function benchApp(sizes, row) {
  const result = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1400x900x24', 'dbus-run-session', '--', process.execPath,
    new URL(import.meta.url).pathname, sizes.join(',')], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit'], timeout: 20 * 60 * 1000 });
  const last = result.stdout?.trim().split('\n').at(-1) ?? '';
  let rows = [];
  try {
    rows = JSON.parse(last);
  } catch {
    console.log(`application under Xvfb: no figures (${result.error?.message ?? `exit ${result.status}`})`);
  }
  for (const { where, n, ...figures } of rows) row(where, n, figures);
}

// In the page: frame intervals as rAF sees them.
const PAGE_HELPERS = `
  const frame = () => new Promise((done) => requestAnimationFrame(() => done(performance.now())));
  const sorted = (v) => [...v].sort((a, b) => a - b);
  const pick = (v, q) => sorted(v)[Math.floor(v.length * q)] ?? 0;
`;

/** Opens the file through the Open button (the dialog answers it): until the tab shows and two frames are drawn. */
const openScript = `${PAGE_HELPERS}
  const [name, done] = arguments;
  const start = performance.now();
  document.querySelector('[data-action="open"]').click();
  (async () => {
    for (;;) {
      await frame();
      const active = document.querySelector('#tab-list .tab.active .tab-label')?.textContent;
      if (active === name && !document.getElementById('studio').inert) break;
      if (performance.now() - start > 60000) return done(null);
    }
    await frame();
    await frame();
    done(performance.now() - start);
  })();`;

/** Pans with wheel events for the given seconds: fps, median and p95 frame time. */
const panScript = `${PAGE_HELPERS}
  const [seconds, done] = arguments;
  const area = document.querySelector('.upper-canvas') ?? document.getElementById('paper');
  const box = area.getBoundingClientRect();
  (async () => {
    const times = [];
    let last = await frame();
    const end = last + seconds * 1000;
    while (last < end) {
      area.dispatchEvent(new WheelEvent('wheel', { deltaX: 10, deltaY: 5, clientX: box.left + box.width / 2,
        clientY: box.top + box.height / 2, bubbles: true, cancelable: true }));
      const now = await frame();
      times.push(now - last);
      last = now;
    }
    const total = times.reduce((a, b) => a + b, 0);
    done({ fps: (times.length * 1000) / total, median: pick(times, 0.5), p95: pick(times, 0.95), frames: times.length });
  })();`;

const fitScript = `${PAGE_HELPERS}
  const [done] = arguments;
  (async () => {
    await frame();
    const start = performance.now();
    document.getElementById('zoom').click();
    await frame();
    await frame();
    done(performance.now() - start);
  })();`;

/** The longest frame interval in 1.5 s after a short pan (the autosave falls inside it). */
const stallScript = `${PAGE_HELPERS}
  const [done] = arguments;
  const area = document.querySelector('.upper-canvas') ?? document.getElementById('paper');
  (async () => {
    let last = await frame();
    for (let i = 0; i < 20; i++) {
      area.dispatchEvent(new WheelEvent('wheel', { deltaX: 10, deltaY: 5, bubbles: true, cancelable: true }));
      last = await frame();
    }
    let longest = 0;
    const end = last + 1500;
    while (last < end) {
      const now = await frame();
      longest = Math.max(longest, now - last);
      last = now;
    }
    done({ longest });
  })();`;

/**
 * One edit of one object through the page's tool executor (as an assistant's tool call would make
 * it): the longest frame interval in the first 300 ms (the edit drawn) and up to 1.5 s (the
 * autosave 400 ms after it).
 */
const editStallScript = `${PAGE_HELPERS}
  const [id, done] = arguments;
  (async () => {
    let last = await frame();
    const start = last;
    window.__quillary.dispatch('mcp-command', { id: 'bench-edit-' + start, tool: 'canvas_update_elements',
      arguments: { updates: [{ id, opacity: 0.9 }] } });
    let edit = 0;
    let autosave = 0;
    while (last < start + 1500) {
      const now = await frame();
      if (last < start + 300) edit = Math.max(edit, now - last);
      else autosave = Math.max(autosave, now - last);
      last = now;
    }
    done({ edit, autosave });
  })();`;

async function child(sizes) {
  const { launchEditor, answerDialogs } = await import('../../tests/app/lib/editor.mjs');
  const { processTreeMemory, processTreeCpu } = await import('./process-tree.mjs');
  // A pan with the CPU time the application's processes spent per frame.
  const pan = async (driver) => {
    const before = processTreeCpu(process.pid);
    const figures = await driver.executeAsyncScript(panScript, 3);
    return { ...figures, cpu: (processTreeCpu(process.pid) - before) / figures.frames };
  };
  const { seededDrawing } = await import('./seeded-drawing.mjs');
  const rows = [];
  for (const [mode, software] of MODES) {
    for (const n of sizes) for (const [build, binary] of BUILDS) {
      const where = mode.replace(')', `${build})`);
      const editor = await launchEditor('quillary-bench-large-', { env: { QUILLARY_SOFTWARE_RENDERING: software }, binary });
      const { app, work, answers } = editor;
      try {
        await app.driver.manage().setTimeouts({ script: 120000 });
        const name = `seeded-${n}`;
        const path = join(work, `${name}.quillary`);
        const drawing = seededDrawing(n);
        writeFileSync(path, JSON.stringify(drawing));
        answerDialogs(answers, path);
        const open = await app.driver.executeAsyncScript(openScript, name);
        const panned = await pan(app.driver);
        const fit = await app.driver.executeAsyncScript(fitScript);
        const fitted = await pan(app.driver);
        const pid = await app.appPid();
        const memory = pid ? processTreeMemory(process.pid) : undefined;
        const stall = await app.driver.executeAsyncScript(stallScript);
        const edited = await app.driver.executeAsyncScript(editStallScript, drawing.json.objects[0].sketchloomId);
        rows.push({ where, n, open: open ?? undefined, pan: panned, fit, fitted, memory, stall, edited });
      } catch (error) {
        console.error(`${where}, ${n} objects: ${error.message}`);
      } finally {
        await editor.close();
      }
    }
  }
  console.log(JSON.stringify(rows));
}

// One object first: what a frame costs the web view itself, whatever the drawing.
if (process.argv[1] === new URL(import.meta.url).pathname) await child([...new Set([1, ...process.argv[2].split(',').map(Number)])]);
