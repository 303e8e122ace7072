// Brush latency and finalising cost in headless Chromium (software WebGL), beside the frame budget.
//   input-to-ink: a pointer move until the frame that shows it on the top layer (includes the wait
//                 for that frame), and the work inside it (event handling + drawing the preview)
//   finalise:     turning a 2,000-point track into the object the stroke leaves (the marker and the
//                 pencil with their live raster already painted, as when drawing, and once from
//                 nothing), and an everyday 300-point one
//   release:      a pencil or watercolor stroke drawn live and released, with the next stroke begun
//                 right after: the longest frame gap and main-thread task until the stroke has
//                 landed, how long the next press waited and took, when its first ink showed, and
//                 when the released stroke landed; in headless Chromium and in the real application,
//                 where the goal is no frame gap over 50 ms from the release of a 300-point stroke
//                 until it has landed and settled
// Options: --app measures the application only. QUILLARY_BENCH_BASELINE=<folder holding an earlier
// build's sketchloom-desktop> measures that application too, alternately with this build's in the
// same run, and prints both side by side.
import { loadavg } from 'node:os';
import { openHarness } from '../../tests/browser/lib/harness.mjs';
import { benchApp } from './strokes-app.mjs';

const BUDGET = 1000 / 60;
const GOAL = 50;
const load = () => loadavg().map((v) => v.toFixed(2)).join(' / ');
const appOnly = process.argv.includes('--app');
const h = appOnly ? null : await openHarness('web/tests/browser/tools-bench.ts');
if (h) try {
  const kinds = await h.call('kinds');
  const f = (ms) => `${ms.toFixed(2).padStart(8)} ms  ${(ms / BUDGET).toFixed(2).padStart(5)} × frame`;
  const ms = (v) => `${v.toFixed(0).padStart(6)} ms`;
  console.log(`frame budget ${BUDGET.toFixed(1)} ms`);
  console.log('\ninput-to-ink latency (200 moves; median, p95) and the work per move (median, p95)');
  for (const kind of kinds) {
    const { median, p95, work, workP95 } = await h.call('latency', kind, 200);
    console.log(`  ${kind.padEnd(11)} ${f(median)} ${f(p95)}   work ${f(work)} ${f(workP95)}`);
  }
  console.log('\nfinalising a 2,000-point stroke until its object exists (median of 5)');
  for (const kind of kinds) console.log(`  ${kind.padEnd(22)} ${f(await h.call('finalise', kind, 2000, 5))}`);
  for (const kind of ['marker', 'pencil']) console.log(`  ${`${kind}, no live raster`.padEnd(22)} ${f(await h.call('finalise', kind, 2000, 5, false))}`);
  console.log('\nfinalising an everyday 300-point stroke, about 600 × 60 units (median of 5)');
  for (const kind of kinds) console.log(`  ${kind.padEnd(22)} ${f(await h.call('finalise', kind, 300, 5))}`);
  console.log(`  ${'pencil, no live raster'.padEnd(22)} ${f(await h.call('finalise', 'pencil', 300, 5, false))}`);
  console.log('\nreleasing a live stroke and starting the next (worst of 3): until landed, longest frame gap / longest task;');
  console.log('the next press: waited / took, first ink; the released stroke landed');
  console.log('(idle gap: the longest frame gap over 500 ms with nothing to do, just before; the noise floor)');
  console.log(`  ${'brush'.padEnd(11)} ${'points'.padStart(6)} ${'idle gap'.padStart(9)} ${'frame gap'.padStart(9)} ${'task'.padStart(9)} ${'waited'.padStart(9)} ${'took'.padStart(9)} ${'first ink'.padStart(9)} ${'landed'.padStart(9)}`);
  for (const kind of ['pencil', 'watercolor']) {
    for (const points of [300, 2000]) {
      const runs = [];
      for (let r = 0; r < 3; r++) runs.push(await h.call('release', kind, points));
      const worst = (key) => Math.max(...runs.map((run) => run[key]));
      console.log(`  ${kind.padEnd(11)} ${String(points).padStart(6)} ${['idle', 'gap', 'task', 'waited', 'took', 'firstInk', 'landed'].map((k) => ms(worst(k)).padStart(9)).join(' ')}`);
    }
  }
} finally {
  await h.close();
}

// The same release in the real application under Xvfb (software rendering; no long-task timing in
// WebKit). With a baseline, each build runs every case twice, in the order A B B A.
const cases = ['pencil', 'watercolor'].flatMap((kind) => [300, 2000].map((points) => ({ kind, points, runs: 2 })));
const baseline = process.env.QUILLARY_BENCH_BASELINE;
const builds = baseline ? [['this build', undefined], ['baseline', baseline]] : [['this build', undefined]];
const results = new Map(builds.map(([name]) => [name, []]));
const loads = [];
for (const order of baseline ? [builds, [...builds].reverse()] : [builds]) {
  for (const [name, build] of order) {
    results.get(name).push(...(benchApp(cases, build) ?? []));
    loads.push(loadavg()[0]);
  }
}
if ([...results.values()].some((rows) => rows.length)) {
  const ms = (v) => `${v.toFixed(0).padStart(6)} ms`;
  const runsEach = baseline ? 4 : 2;
  console.log(`\nthe application: releasing a live stroke and starting the next (median / worst of ${runsEach}): the idle gap (the`);
  console.log('noise floor); from the release until 300 ms after the stroke landed, the longest frame gap (goal for 300 points:');
  console.log(`≤ ${GOAL} ms) and the longest the page's thread was held; then, worst of ${runsEach}, as above: the next press`);
  console.log('waited / took, its first ink, and when the released stroke landed');
  const heads = ['idle gap', 'settled', 'task'].map((k) => k.padStart(19)).concat(['waited', 'took', 'first ink', 'landed'].map((k) => k.padStart(9)));
  console.log(`  ${'build'.padEnd(11)} ${'brush'.padEnd(11)} ${'points'.padStart(6)} ${heads.join(' ')}`);
  for (const { kind, points } of cases) {
    for (const [name] of builds) {
      const runs = results.get(name).filter((r) => r.kind === kind && r.points === points);
      if (!runs.length) continue;
      const worst = (key) => Math.max(...runs.map((run) => run[key]));
      const median = (key) => {
        const sorted = runs.map((run) => run[key]).sort((a, b) => a - b);
        return (sorted[(sorted.length - 1) >> 1] + sorted[sorted.length >> 1]) / 2;
      };
      const both = (key) => `${ms(median(key))} /${ms(worst(key))}`.padStart(19);
      const verdict = points === 300 ? (worst('settle') <= GOAL ? '  meets the goal' : median('settle') <= GOAL ? '  median meets the goal' : '  over the goal') : '';
      console.log(`  ${name.padEnd(11)} ${kind.padEnd(11)} ${String(points).padStart(6)} ${['idle', 'settle', 'task'].map(both).join(' ')} ${['waited', 'took', 'firstInk', 'landed'].map((k) => ms(worst(k)).padStart(9)).join(' ')}${verdict}`);
    }
  }
  console.log(`(load average 1 min after each application run: ${loads.map((v) => v.toFixed(2)).join(', ')}; now 1 / 5 / 15 min: ${load()})`);
}
