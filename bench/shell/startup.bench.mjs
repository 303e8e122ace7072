// Start-up of the real application under Xvfb: from exec to the first window, and to the start
// view's window title "Start — Quillary" (the page has loaded and started). Each run starts a fresh
// application with its own D-Bus session and an empty configuration; the median of several runs.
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
const builds = [['this build', join(build, 'sketchloom-desktop')]];
if (process.env.QUILLARY_BENCH_BASELINE) builds.push(['baseline', join(resolve(process.env.QUILLARY_BENCH_BASELINE), 'sketchloom-desktop')]);

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const windowNamed = (pattern) => spawnSync('xdotool', ['search', '--name', pattern]).status === 0;

/** One start: milliseconds to the first Quillary window and to the start view's title. */
async function startOnce(binary) {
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
  try {
    while (title === undefined && performance.now() - started < TIMEOUT_MS) {
      if (window === undefined && windowNamed('Quillary')) window = performance.now() - started;
      if (windowNamed('^Start — Quillary$')) title = performance.now() - started;
      else await sleep(5);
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
  return { window, title };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (v) => (v === undefined ? 'timed out' : `${Math.round(v)} ms`);

const results = new Map(builds.map(([name]) => [name, { window: [], title: [] }]));
for (let run = 0; run < RUNS; run++) {
  for (const [name, binary] of builds) {
    const { window, title } = await startOnce(binary);
    results.get(name).window.push(window ?? Infinity);
    results.get(name).title.push(title ?? Infinity);
  }
}
console.log(`| build | first window | "Start — Quillary" (median of ${RUNS}) | slowest |`);
console.log('|---|---|---|---|');
for (const [name, { window, title }] of results) {
  const slowest = Math.max(...title);
  console.log(`| ${name} | ${ms(median(window))} | ${ms(median(title))} | ${ms(Number.isFinite(slowest) ? slowest : undefined)} |`);
}
if (results.size === 2) {
  const [ours, base] = [...results.values()].map((r) => median(r.title));
  console.log(`title: this build ÷ baseline = ${(ours / base).toFixed(2)}`);
}
