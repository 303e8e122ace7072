// Large drawings: a seeded drawing of 1,000 / 5,000 / 10,000 objects opened, panned, fitted and
// autosaved, in headless Chromium (the canvas engine on its own) and in the real application
// under Xvfb (software rendering, and WebKit's default acceleration policy). One table per run.
//   open        load to the first quiet frame
//   pan         10 px per frame for 3 s at zoom 1: frames per second, median and p95 frame time, and
//               in the application the CPU time its processes spent per frame (the figure that
//               holds when the machine is busy); the application also pans a one-object drawing
//   fit         zoom to fit until its first frame is drawn (and until the whole view is sharp)
//   pan fitted  the same pan in the fitted view
//   memory      memory of the whole process tree after the fit (proportional set sizes)
//   stall       the longest frame interval in 1.5 s after a pan (the autosave falls inside it), the
//               longest main-thread task in it (Chromium only), and the autosave's work done at once
//   edit        the longest frame interval while one edited object is drawn, and after it while
//               the autosave runs
//   undo        growth of the page's JavaScript heap over 20 edits, each an undo step (Chromium only)
// Set QUILLARY_BENCH_SIZES=1000,5000 to choose sizes, QUILLARY_BENCH_ONLY=chromium|app for one side,
// QUILLARY_BENCH_BEFORE=<git revision> to measure that revision's page in Chromium side by side
// (each size alternately, so that both meet the same load on the machine).
// A second table sets the application beside its page at the largest size, with the machine's load.
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, rmSync, symlinkSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { openHarness } from '../../tests/browser/lib/harness.mjs';
import { processTreeMemory } from './process-tree.mjs';
import { benchApp } from './app-side.mjs';

const sizes = (process.env.QUILLARY_BENCH_SIZES ?? '1000,5000,10000').split(',').map(Number);
const only = process.env.QUILLARY_BENCH_ONLY;

const PAGE = 'web/tests/browser/canvas-bench.ts';
const rows = [];
const row = (where, n, figures) => rows.push({ where, n, ...figures });

/** A revision's page and harness, unpacked beside this tree (sharing its node_modules), measured by this tree's page script. */
function treeAt(revision) {
  const root = resolve(import.meta.dirname, '../..');
  const dir = mkdtempSync(join(tmpdir(), 'quillary-before-'));
  execFileSync('sh', ['-c', 'git -C "$1" archive "$2" web bench tests/browser/lib | tar -x -C "$3"', 'sh', root, revision, dir]);
  symlinkSync(join(root, 'node_modules'), join(dir, 'node_modules'));
  copyFileSync(join(root, PAGE), join(dir, PAGE));
  return dir;
}

async function chromium() {
  const before = process.env.QUILLARY_BENCH_BEFORE;
  const sides = [['Chromium', openHarness]];
  const dir = before ? treeAt(before) : null;
  if (dir) sides.unshift([`Chromium (${before})`, (await import(join(dir, 'tests/browser/lib/harness.mjs'))).openHarness]);
  try {
    for (const n of sizes) {
      for (const [where, open] of sides) await chromiumRow(where, open, n);
    }
  } finally {
    if (dir) rmSync(dir, { recursive: true, force: true });
  }
}

async function chromiumRow(where, openPage, n) {
  const h = await openPage(PAGE);
  try {
    const open = await h.call('open', n);
    const pan = await h.call('pan', 3);
    const fit = await h.call('fit');
    const fitted = await h.call('pan', 3);
    const memory = processTreeMemory(process.pid, (cmd) => cmd.includes('chromium'));
    const stall = await h.call('stallAfterPan');
    const edited = await h.call('stallAfterEdit');
    const cdp = await h.page.context().newCDPSession(h.page);
    const heap = async () => {
      await cdp.send('HeapProfiler.collectGarbage');
      return (await cdp.send('Runtime.getHeapUsage')).usedSize;
    };
    const before = await heap();
    await h.call('edits', 20);
    const undo = (await heap()) - before;
    row(where, n, { open, pan, fit, fitted, memory, stall, edited, undo });
  } finally {
    await h.close();
  }
}

const ms = (v) => (v === undefined ? '—' : `${Math.round(v)} ms`);
// Older pages report the first frame alone.
const fitMs = (v) => (typeof v === 'object' && v ? `${ms(v.first)} (sharp ${ms(v.sharp)})` : ms(v));
const fps = (p) => (p ? `${p.fps.toFixed(0)} fps (${p.median.toFixed(1)} / ${p.p95.toFixed(1)}${p.cpu === undefined ? '' : `, cpu ${p.cpu.toFixed(0)}`})` : '—');
const mb = (bytes) => (bytes ? `${Math.round(bytes / 1048576)} MB` : '—');

function print() {
  const header = ['where', 'objects', 'open', 'pan fps (median / p95 ms, cpu ms per frame)', 'fit', 'pan fitted', 'memory', 'stall after pan', 'stall after edit / autosave', 'undo (20 steps)'];
  const lines = rows.map((r) => [
    r.where, String(r.n), ms(r.open), fps(r.pan), fitMs(r.fit), fps(r.fitted), mb(r.memory),
    r.stall ? `${ms(r.stall.longest)} (task ${ms(r.stall.longestTask)}, save ${ms(r.stall.saveWork)})` : '—',
    r.edited ? `${ms(r.edited.edit)} / ${ms(r.edited.autosave)}` : '—',
    r.undo === undefined ? '—' : `${Math.round(Math.max(0, r.undo) / 1048576)} MB`,
  ]);
  const widths = header.map((h, i) => Math.max(h.length, ...lines.map((l) => l[i].length)));
  const format = (cells) => `| ${cells.map((c, i) => c.padEnd(widths[i])).join(' | ')} |`;
  console.log(format(header));
  console.log(`|${widths.map((w) => '-'.repeat(w + 2)).join('|')}|`);
  for (const line of lines) console.log(format(line));
}

const load = () => loadavg().map((v) => v.toFixed(2)).join(' / ');
const loadBefore = load();

/**
 * The application beside its page at the largest size, both measured in this run: each figure as
 * a ratio where the goal is one, the stalls against one frame budget.
 */
function printRatios() {
  const n = Math.max(...sizes);
  const page = rows.find((r) => r.where === 'Chromium' && r.n === n);
  const app = rows.find((r) => r.where === 'app (software)' && r.n === n);
  if (!page || !app) return;
  const first = (fit) => (typeof fit === 'object' && fit ? fit.first : fit);
  const ratio = (a, b) => (a > 0 && b > 0 ? a / b : undefined);
  const verdict = (ok) => (ok === undefined ? '—' : ok ? 'met' : 'missed');
  const lines = [];
  const line = (figure, pageText, appText, value, goal, ok) => lines.push([figure, pageText, appText,
    value === undefined ? '—' : value.toFixed(2), goal, verdict(ok)]);
  const openRatio = ratio(app.open, page.open);
  line('open to first quiet frame', ms(page.open), ms(app.open), openRatio, 'page ≤ 900 ms; app ≤ 1.15 × page',
    openRatio === undefined ? undefined : page.open <= 900 && openRatio <= 1.15);
  const fitRatio = ratio(first(app.fit), first(page.fit));
  line('zoom to fit', ms(first(page.fit)), ms(first(app.fit)), fitRatio, '≤ 1.2 × page', fitRatio === undefined ? undefined : fitRatio <= 1.2);
  const memoryRatio = ratio(app.memory, page.memory);
  line('memory of the process tree after fit', mb(page.memory), mb(app.memory), memoryRatio, '≤ 1.2 × page',
    memoryRatio === undefined ? undefined : memoryRatio <= 1.2);
  // Panning is held to the web view's own cost of presenting a frame: the app with one object.
  const floor = rows.find((r) => r.where === 'app (software)' && r.n === 1);
  const panRatio = ratio(app.pan?.fps, floor?.pan?.fps);
  line('pan fps (page column: the app with one object)', floor?.pan ? `${floor.pan.fps.toFixed(0)} fps` : '—',
    app.pan ? `${app.pan.fps.toFixed(0)} fps` : '—', panRatio, '≥ 0.95 × one object', panRatio === undefined ? undefined : panRatio >= 0.95);
  const stalls = [['after a pan', (r) => r.stall?.longest], ['after an edit', (r) => r.edited?.edit],
    ['after an autosave', (r) => r.edited?.autosave]];
  for (const [what, of] of stalls) {
    const value = of(app);
    line(`longest stall ${what}`, ms(of(page)), ms(value), undefined, 'app ≤ 50 ms', value === undefined ? undefined : value <= 50);
  }
  const header = ['figure', 'page (Chromium)', 'app (software)', 'app / page', 'goal', ''];
  const widths = header.map((h, i) => Math.max(h.length, ...lines.map((l) => l[i].length)));
  const format = (cells) => `| ${cells.map((c, i) => c.padEnd(widths[i])).join(' | ')} |`;
  console.log(`\nApplication vs page, ${n.toLocaleString('en')} objects, side by side in this run ` +
    `(load average 1 / 5 / 15 min: ${loadBefore} before, ${load()} after; ${cpus().length} cores)`);
  console.log(format(header));
  console.log(`|${widths.map((w) => '-'.repeat(w + 2)).join('|')}|`);
  for (const cells of lines) console.log(format(cells));
}

if (only !== 'app') await chromium();
if (only !== 'chromium') await benchApp(sizes, row);
print();
printRatios();
