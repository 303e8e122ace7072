// Large drawings: a seeded drawing of 1,000 / 5,000 / 10,000 objects opened, panned, fitted and
// autosaved, in headless Chromium (the canvas engine on its own) and in the real application
// under Xvfb (software rendering, and WebKit's default acceleration policy). One table per run.
//   open        load to the first quiet frame
//   pan         10 px per frame for 3 s at zoom 1: frames per second, median and p95 frame time, and
//               in the application the CPU time its processes spent per frame (the figure that
//               holds when the machine is busy); the application also pans a one-object drawing
//   fit         zoom to fit until its frame is drawn
//   pan fitted  the same pan in the fitted view
//   memory      memory of the whole process tree after the fit (proportional set sizes)
//   stall       the longest frame interval in 1.5 s after a pan (the autosave falls inside it), the
//               longest main-thread task in it (Chromium only), and the autosave's work done at once
// Set QUILLARY_BENCH_SIZES=1000,5000 to choose sizes, QUILLARY_BENCH_ONLY=chromium|app for one side.
import { openHarness } from '../../tests/browser/lib/harness.mjs';
import { processTreeMemory } from './process-tree.mjs';
import { benchApp } from './app-side.mjs';

const sizes = (process.env.QUILLARY_BENCH_SIZES ?? '1000,5000,10000').split(',').map(Number);
const only = process.env.QUILLARY_BENCH_ONLY;

const rows = [];
const row = (where, n, figures) => rows.push({ where, n, ...figures });

async function chromium() {
  for (const n of sizes) {
    const h = await openHarness('web/tests/browser/canvas-bench.ts');
    try {
      const open = await h.call('open', n);
      const pan = await h.call('pan', 3);
      const fit = await h.call('fit');
      const fitted = await h.call('pan', 3);
      const memory = processTreeMemory(process.pid, (cmd) => cmd.includes('chromium'));
      const stall = await h.call('stallAfterPan');
      row('Chromium', n, { open, pan, fit, fitted, memory, stall });
    } finally {
      await h.close();
    }
  }
}

const ms = (v) => (v === undefined ? '—' : `${Math.round(v)} ms`);
const fps = (p) => (p ? `${p.fps.toFixed(0)} fps (${p.median.toFixed(1)} / ${p.p95.toFixed(1)}${p.cpu === undefined ? '' : `, cpu ${p.cpu.toFixed(0)}`})` : '—');
const mb = (bytes) => (bytes ? `${Math.round(bytes / 1048576)} MB` : '—');

function print() {
  const header = ['where', 'objects', 'open', 'pan fps (median / p95 ms, cpu ms per frame)', 'fit', 'pan fitted', 'memory', 'stall after pan'];
  const lines = rows.map((r) => [
    r.where, String(r.n), ms(r.open), fps(r.pan), ms(r.fit), fps(r.fitted), mb(r.memory),
    r.stall ? `${ms(r.stall.longest)} (task ${ms(r.stall.longestTask)}, save ${ms(r.stall.saveWork)})` : '—',
  ]);
  const widths = header.map((h, i) => Math.max(h.length, ...lines.map((l) => l[i].length)));
  const format = (cells) => `| ${cells.map((c, i) => c.padEnd(widths[i])).join(' | ')} |`;
  console.log(format(header));
  console.log(`|${widths.map((w) => '-'.repeat(w + 2)).join('|')}|`);
  for (const line of lines) console.log(format(line));
}

if (only !== 'app') await chromium();
if (only !== 'chromium') await benchApp(sizes, row);
print();
