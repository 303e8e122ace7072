// Start-up of the real application under Xvfb, beside the floor (a minimal GTK 4 + WebKitGTK window
// whose inline page sets its title; bench/shell/floor): from exec to the first window, to the start
// view's window title "Start — Quillary" (the page has loaded and started), and to usable — the
// first New Drawing (Ctrl+N, pressed every 20 ms from the moment the window exists) that opens a
// drawing tab. Each run starts a fresh process with its own D-Bus session and an empty configuration;
// the builds take turns, and the medians of several runs are compared.
// QUILLARY_BENCH_BASELINE=<folder holding another sketchloom-desktop and its module> measures that
// build alternately with this one, side by side in one run.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

if (!process.env.QUILLARY_BENCH_DISPLAY) {
  // A display of its own; every start gets its own session bus below.
  const result = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1400x900x24', process.execPath, new URL(import.meta.url).pathname],
    { stdio: 'inherit', env: { ...process.env, QUILLARY_BENCH_DISPLAY: '1' } });
  process.exit(result.status ?? 1);
}

const build = resolve(process.env.QUILLARY_BUILD ?? 'build');
const RUNS = Number(process.env.QUILLARY_BENCH_RUNS ?? 5);
const TIMEOUT_MS = 20000;
const quillary = (binary) => ({ binary, window: 'Quillary', title: '^Start — Quillary$', usable: '^Untitled — Quillary$' });
const builds = [['floor', { binary: join(build, 'bench', 'startup_floor'), window: '^Floor', title: '^Floor ready$' }],
  ['this build', quillary(join(build, 'sketchloom-desktop'))]];
if (process.env.QUILLARY_BENCH_BASELINE) builds.push(['baseline', quillary(join(resolve(process.env.QUILLARY_BENCH_BASELINE), 'sketchloom-desktop'))]);

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const windowNamed = (pattern) => spawnSync('xdotool', ['search', '--name', pattern]).status === 0;

const pressNew = (pattern) =>
  new Promise((done) => {
    const press = spawn('sh', ['-c', 'xdotool search --onlyvisible --name "$1" windowfocus key ctrl+n', 'sh', pattern], { stdio: 'ignore' });
    press.once('exit', done).once('error', done);
  });

/** One start: milliseconds to the first window, to the ready title and (Quillary) to the first working New Drawing. */
async function startOnce({ binary, window: windowPattern, title: titlePattern, usable: usablePattern }) {
  // The previous run's window must be gone, or its title would be taken for this run's.
  for (const end = performance.now() + TIMEOUT_MS; (windowNamed('Quillary') || windowNamed('^Floor')) && performance.now() < end;) await sleep(50);
  const configHome = mkdtempSync(join(tmpdir(), 'quillary-startup-'));
  const started = performance.now();
  const app = spawn('dbus-run-session', ['--', binary], {
    stdio: 'ignore',
    detached: true,
    env: { ...process.env, XDG_CONFIG_HOME: configHome, QUILLARY_SOFTWARE_RENDERING: '1', GTK_A11Y: 'none' },
  });
  const exited = new Promise((done) => app.once('exit', done).once('error', done));
  let window;
  let title;
  let usable;
  try {
    while (title === undefined && performance.now() - started < TIMEOUT_MS) {
      if (window === undefined && windowNamed(windowPattern)) window = performance.now() - started;
      if (windowNamed(titlePattern)) title = performance.now() - started;
      else await sleep(5);
    }
    let pressing = Promise.resolve();
    while (usablePattern && usable === undefined && performance.now() - started < TIMEOUT_MS) {
      if (windowNamed(usablePattern)) usable = performance.now() - started;
      else {
        await pressing;
        pressing = pressNew(titlePattern);
        await sleep(20);
      }
    }
  } finally {
    try {
      process.kill(-app.pid, 'SIGKILL');
    } catch {
      // already gone
    }
    await exited;
    rmSync(configHome, { recursive: true, force: true });
  }
  return { window, title, usable };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (v) => (v === undefined ? 'timed out' : `${Math.round(v)} ms`);

const results = new Map(builds.map(([name]) => [name, { window: [], title: [], usable: [] }]));
for (let run = 0; run < RUNS; run++) {
  for (const [name, spec] of builds) {
    const figures = await startOnce(spec);
    for (const key of ['window', 'title', 'usable']) results.get(name)[key].push(figures[key] ?? Infinity);
  }
}
const load = (await import('node:os')).loadavg()[0].toFixed(2);
console.log(`load average at the end: ${load}`);
console.log(`| build | first window | ready title | usable (first working New Drawing) | medians of ${RUNS} |`);
console.log('|---|---|---|---|---|');
for (const [name, { window, title, usable }] of results) {
  const last = name === 'floor' ? 'title' : 'usable';
  console.log(`| ${name} | ${ms(median(window))} | ${ms(median(title))} | ${name === 'floor' ? '—' : ms(median(usable))} | ${last} |`);
}
const floor = median(results.get('floor').title);
const show = (v) => (Number.isFinite(v) ? v.toFixed(2) : 'n/a');
console.log(`this build: start title ÷ floor = ${show(median(results.get('this build').title) / floor)}, usable ÷ floor = ${show(median(results.get('this build').usable) / floor)}`);
if (results.has('baseline'))
  console.log(`start title: this build ÷ baseline = ${show(median(results.get('this build').title) / median(results.get('baseline').title))}`);
