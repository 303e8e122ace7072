// Brush latency and finalising cost in headless Chromium (software WebGL), beside the frame budget.
//   input-to-ink: a pointer move until the frame that shows it on the top layer (includes the wait
//                 for that frame), and the work inside it (event handling + drawing the preview)
//   finalise:     turning a 2,000-point track into the object the stroke leaves (the marker with its
//                 live raster already painted, as when drawing, and once from nothing), and an
//                 everyday 300-point one
import { openHarness } from '../../tests/browser/lib/harness.mjs';

const BUDGET = 1000 / 60;
const h = await openHarness('web/tests/browser/tools-bench.ts');
try {
  const kinds = await h.call('kinds');
  const f = (ms) => `${ms.toFixed(2).padStart(8)} ms  ${(ms / BUDGET).toFixed(2).padStart(5)} × frame`;
  console.log(`frame budget ${BUDGET.toFixed(1)} ms`);
  console.log('\ninput-to-ink latency (200 moves; median, p95) and the work per move (median, p95)');
  for (const kind of kinds) {
    const { median, p95, work, workP95 } = await h.call('latency', kind, 200);
    console.log(`  ${kind.padEnd(11)} ${f(median)} ${f(p95)}   work ${f(work)} ${f(workP95)}`);
  }
  console.log('\nfinalising a 2,000-point stroke (median of 5)');
  for (const kind of kinds) console.log(`  ${kind.padEnd(11)} ${f(await h.call('finalise', kind, 2000, 5))}`);
  console.log(`  ${'marker, no live raster'.padEnd(11)} ${f(await h.call('finalise', 'marker', 2000, 5, true))}`);
  console.log('\nfinalising an everyday 300-point stroke, about 600 × 60 units (median of 5)');
  for (const kind of kinds) console.log(`  ${kind.padEnd(11)} ${f(await h.call('finalise', kind, 300, 5))}`);
} finally {
  await h.close();
}
