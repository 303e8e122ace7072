// Connector routing while a node is dragged: 100 nodes and 200 bound connectors, one node dragged
// across the field; the re-routing work per pointer move (median, p95) beside the frame budget and
// the worst single routing call, then the grid search alone on 64 obstacles. Headless Chromium.
// The repaint of the same field is measured alongside: on a busy machine the ratio still holds.
import { loadavg } from 'node:os';
import { openHarness } from '../../tests/browser/lib/harness.mjs';

const BUDGET = 1000 / 60;
const h = await openHarness('web/tests/browser/flow-bench.ts');
try {
  const f = (ms) => `${ms.toFixed(2).padStart(7)} ms ${(ms / BUDGET).toFixed(2).padStart(5)} × frame`;
  console.log(`frame budget ${BUDGET.toFixed(1)} ms; goal: median under 8 ms and p95 under one frame per move; load ${loadavg()[0].toFixed(2)}`);
  const d = await h.call('drag', 200);
  console.log(`re-routing per pointer move (200 moves)  median ${f(d.median)}   p95 ${f(d.p95)}`);
  console.log(`  worst single routing call ${f(d.worst)}; routes computed per move ${d.computedPerMove.toFixed(1)}, connectors rebuilt ${d.rebuiltPerMove.toFixed(1)}, of 200`);
  console.log(`  of which (median / p95): ${Object.entries(d.parts).map(([name, [m, p]]) => `${name} ${m.toFixed(2)} / ${p.toFixed(2)} ms`).join(', ')}`);
  console.log(`  a pass with nothing moved (every connector checked, none routed), median ${f(d.still)}`);
  console.log(`  one repaint of the same field, median ${f(d.paint)}; re-routing / repaint ${(d.median / d.paint).toFixed(2)} ×`);
  const g = await h.call('gridWorst', 50);
  console.log(`grid search, 64 obstacles (50 runs)      median ${f(g.median)}   worst ${f(g.worst)}   (${g.found} found a path)`);
} finally {
  await h.close();
}
