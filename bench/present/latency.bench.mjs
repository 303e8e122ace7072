// Edit-to-viewer latency of a LAN show: the real application under Xvfb publishes, one real
// Chromium viewer long-polls. Each round draws a short stroke in the editor; the time runs from
// the pointer's release (the stroke is then finalised and committed) to the first frame in which
// the viewer's scene canvas shows it. Printed beside the publish interval of the editor.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

if (!process.env.QUILLARY_BENCH_DISPLAY) {
  // A display and a session bus of its own, as the app tests have.
  const result = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1400x900x24', 'dbus-run-session', '--', process.execPath, new URL(import.meta.url).pathname],
    { stdio: 'inherit', env: { ...process.env, QUILLARY_BENCH_DISPLAY: '1', QUILLARY_LAN_BIND: '127.0.0.1' } });
  process.exit(result.status ?? 1);
}

const { CHROMIUM_FLAGS } = await import('../../tests/browser/lib/harness.mjs');
const { waitFor } = await import('../../tests/app/lib/app.mjs');
const { canvasBox, launchEditor, openEmptyDrawing } = await import('../../tests/app/lib/editor.mjs');

const ROUNDS = 40;
const PUBLISH_INTERVAL = 1000 / 60;
const editor = await launchEditor('quillary-bench-show-', { env: { QUILLARY_LAN_BIND: '127.0.0.1' } });
const { app } = editor;
const profile = mkdtempSync(join(tmpdir(), 'quillary-bench-viewer-'));
let browser;
try {
  await openEmptyDrawing(editor, 'bench', 'paper');
  await app.driver.executeScript('document.getElementById("present").click()');
  await waitFor(() => app.driver.executeScript('return document.getElementById("show-output").options.length > 0'));
  await app.driver.executeScript('const s = document.getElementById("show-output"); s.value = "lan"; document.getElementById("show-start").click()');
  const link = await waitFor(() => app.driver.executeScript('return document.getElementById("show-link").value'), { what: 'the invitation' });
  await app.driver.executeScript('document.getElementById("show-close").click()');

  browser = await chromium.launchPersistentContext(profile, { executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_FLAGS });
  const viewer = browser.pages()[0] ?? (await browser.newPage());
  await viewer.setViewportSize({ width: 1000, height: 700 });
  await viewer.goto(link);
  await viewer.waitForFunction(() => !document.getElementById('audience-stage').hidden, null, { timeout: 20000 });
  const box = await canvasBox(app);

  const latencies = [];
  for (let i = 0; i < ROUNDS; i += 1) {
    // Strokes in rows over the canvas; the viewer watches the middle of the next one.
    const y = -box.height / 2 + 40 + ((i * 14) % (box.height - 80));
    const x = -box.width / 2 + 60 + Math.floor((i * 14) / (box.height - 80)) * 140;
    const probe = { x: (box.width / 2 + x + 40) / box.width, y: (box.height / 2 + y) / box.height };
    const seen = viewer.evaluate((p) => new Promise((resolve) => {
      const c = document.getElementById('audience-scene');
      const ctx = c.getContext('2d', { willReadFrequently: true });
      const look = () => {
        const [px, py] = [Math.round(p.x * c.width) - 2, Math.round(p.y * c.height) - 2];
        if (ctx.getImageData(px, py, 5, 5).data.some((v, k) => k % 4 === 3 && v > 100)) resolve(Date.now());
        else requestAnimationFrame(look);
      };
      look();
    }), probe);
    const released = await app.driver.executeAsyncScript(`
      const [from, to, done] = arguments;
      const canvas = document.querySelector('#paper .upper-canvas');
      const b = canvas.getBoundingClientRect();
      const send = (type, [x, y], buttons) => canvas.dispatchEvent(new MouseEvent(type, {
        clientX: b.left + b.width / 2 + x, clientY: b.top + b.height / 2 + y, button: 0, buttons, bubbles: true }));
      send('mousedown', from, 1);
      for (let k = 1; k <= 8; k++) send('mousemove', [from[0] + (to[0] - from[0]) * k / 8, from[1]], 1);
      send('mouseup', to, 0);
      done(Date.now());`, [x, y], [x + 80, y]);
    latencies.push((await seen) - released);
  }
  latencies.sort((a, b) => a - b);
  const median = latencies[Math.floor(latencies.length / 2)];
  const p95 = latencies[Math.floor(latencies.length * 0.95)];
  console.log(`edit-to-viewer latency, one Chromium viewer on 127.0.0.1, ${ROUNDS} strokes`);
  console.log(`  median ${median.toFixed(0).padStart(4)} ms  ${(median / PUBLISH_INTERVAL).toFixed(1).padStart(5)} × publish interval`);
  console.log(`  p95    ${p95.toFixed(0).padStart(4)} ms  ${(p95 / PUBLISH_INTERVAL).toFixed(1).padStart(5)} × publish interval`);
  console.log(`  publish interval ${PUBLISH_INTERVAL.toFixed(1)} ms`);
} finally {
  await browser?.close();
  rmSync(profile, { recursive: true, force: true });
  await editor.close();
}
