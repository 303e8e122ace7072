// The on-screen paper: one repaint of a 1920 × 1080 canvas area (median of 30 frames, panning)
// per paper at three zooms, beside the frame budget. Headless Chromium, software rendering.
import { openHarness } from '../../tests/browser/lib/harness.mjs';

const BUDGET = 1000 / 60;
const ZOOMS = [0.25, 1, 3];
const h = await openHarness('web/tests/browser/paper-bench.ts');
try {
  const f = (ms) => `${ms.toFixed(2).padStart(7)} ms ${(ms / BUDGET).toFixed(2).padStart(5)} ×`;
  console.log(`frame budget ${BUDGET.toFixed(1)} ms; repainting the paper at zoom ${ZOOMS.join(' / ')}`);
  for (const paper of await h.call('papers')) {
    const times = [];
    for (const zoom of ZOOMS) times.push(await h.call('repaint', paper, zoom, 30));
    console.log(`  ${paper.padEnd(12)} ${times.map(f).join('   ')}`);
  }
} finally {
  await h.close();
}
