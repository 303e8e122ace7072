// Show recording: the frames a long show keeps, and the replay page built from a full recording
// and opened from its file in Chromium. The page decodes only the frame on screen; beside it, the
// same page with every frame decoded up front shows what that saves.
//   frames      distinct 1280 × 720 JPEGs of a growing sketch (QUILLARY_BENCH_FRAMES, default 450)
//   thinning    captures of a 2-hour show every 400 ms: frames and bytes kept against given
//   build       replayPage() time and the file's size
//   open        navigation to the first picture drawn, from the file (mostly the browser reading
//               and compiling the one script that carries every picture)
//   seek        median time from a slider move to the new picture decoded
//   memory      Chromium's resident memory with the page open, then with every frame decoded
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { openHarness } from '../../tests/browser/lib/harness.mjs';
import { processTreeMemory } from '../canvas/process-tree.mjs';

const count = Number(process.env.QUILLARY_BENCH_FRAMES ?? 450);
const mb = (bytes) => `${(bytes / 1048576).toFixed(1)} MB`;
const chromiumMemory = () => processTreeMemory(process.pid, (command) => command.includes('chromium'));

const h = await openHarness('web/tests/browser/replay-bench.ts');
const dir = mkdtempSync(join(tmpdir(), 'quillary-replay-bench-'));
try {
  const frameBytes = await h.call('makeFrames', count);
  const thin = await h.call('thinning', 18000);
  const { ms, html } = await h.call('build');
  const file = join(dir, 'replay.html');
  writeFileSync(file, html);

  const page = await h.page.context().newPage();
  const start = Date.now();
  await page.goto(pathToFileURL(file).href);
  await page.waitForFunction(() => document.getElementById('frame').complete && document.getElementById('frame').naturalWidth > 0);
  const open = Date.now() - start;
  await h.page.close();
  const seeks = await page.evaluate(async () => {
    const seek = document.getElementById('seek');
    const picture = document.getElementById('frame');
    const times = [];
    for (let i = 0; i < 40; i += 1) {
      const begin = performance.now();
      seek.value = String(Math.round(Math.random() * Number(seek.max)));
      seek.dispatchEvent(new Event('input'));
      await picture.decode().catch(() => {});
      times.push(performance.now() - begin);
    }
    return times.sort((a, b) => a - b)[times.length >> 1];
  });
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const lazy = chromiumMemory();
  // The comparison: every frame of the same data decoded and held, as a page that preloads would.
  await page.evaluate(async () => {
    const script = document.querySelector('script').textContent;
    const frames = JSON.parse(script.slice(script.lastIndexOf('})(') + 3, -2)).frames;
    window.held = await Promise.all(frames.map(async (f) => {
      const image = new Image();
      image.src = `data:image/jpeg;base64,${f.jpeg}`;
      await image.decode();
      return createImageBitmap(image);
    }));
  });
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const eager = chromiumMemory();

  console.log(`frames: ${count} × 1280 × 720 JPEG, ${mb(frameBytes)} of base64`);
  console.log(`thinning: 18000 captures (2 h at 400 ms) → ${thin.kept} frames kept, ${mb(thin.keptBytes)} of ${mb(thin.givenBytes)} (${(thin.givenBytes / thin.keptBytes).toFixed(0)}× less)`);
  console.log(`build: ${Math.round(ms)} ms, page ${mb(html.length)}`);
  console.log(`open from file: ${open} ms to the first picture; seek: ${seeks.toFixed(1)} ms median`);
  console.log(`memory: ${mb(lazy)} with the page open, ${mb(eager)} with every frame decoded (${(eager / lazy).toFixed(1)}×)`);
} finally {
  await h.close();
  rmSync(dir, { recursive: true, force: true });
}
