// Live shows from the editor, the way a presenter runs them: the show dialog starts an audience
// window that shows the drawing, and a local-network show that a real Chromium watches while the
// presenter draws with the X pointer, points with the laser, reads a viewer's comment and stops.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchChromium } from '../browser/lib/chromium.mjs';
import { waitFor } from './lib/app.mjs';
import { launchEditor, openEmptyDrawing, pointerDrag, pointerMove, screenshot } from './lib/editor.mjs';

let editor, app, browser, profile;
before(async () => {
  editor = await launchEditor('quillary-show-', { env: { QUILLARY_LAN_BIND: '127.0.0.1' } });
  ({ app } = editor);
  await openEmptyDrawing(editor, 'talk', 'grid');
});
after(async () => {
  await browser?.close();
  if (profile) rmSync(profile, { recursive: true, force: true });
  await editor?.close();
});

const script = (source, ...args) => app.driver.executeScript(source, ...args);

/** Opens the show dialog as a user would (Ctrl+Shift+P) and starts the chosen output. */
async function startFromDialog(output) {
  await app.pressKeys('ctrl+shift+p');
  await waitFor(() => script('return document.getElementById("show-dialog").open && document.getElementById("show-output").options.length > 0'),
    { what: 'the show dialog' });
  await script('const s = document.getElementById("show-output"); s.value = arguments[0]; s.dispatchEvent(new Event("change"));', output);
  await screenshot(`show-dialog-setup-${output}.png`);
  await script('document.getElementById("show-start").click()');
}

test('without a relay service in the build, the public output says so and cannot start', async () => {
  await app.pressKeys('ctrl+shift+p');
  await waitFor(() => script('return document.getElementById("show-output").options.length > 0'), { what: 'the show dialog' });
  await script('const s = document.getElementById("show-output"); s.value = "public"; s.dispatchEvent(new Event("change"))');
  assert.deepEqual(await script('return [document.getElementById("show-public-note").hidden, document.getElementById("show-start").disabled]'), [false, true]);
  await script('const s = document.getElementById("show-output"); s.value = "local"; s.dispatchEvent(new Event("change"))');
  assert.deepEqual(await script('return [document.getElementById("show-public-note").hidden, document.getElementById("show-start").disabled]'), [true, false]);
  await script('document.getElementById("show-close").click()');
});

test('a local show opens a 960 × 600 audience window showing the drawing; closing it ends the show', async () => {
  await pointerDrag(app, [-150, -40], [150, 40]);
  const main = await app.driver.getWindowHandle();
  await startFromDialog('local');
  const handles = await waitFor(async () => {
    const all = await app.driver.getAllWindowHandles();
    return all.length > 1 ? all : null;
  }, { what: 'the audience window' });
  assert.equal(await script('return document.getElementById("present").classList.contains("live")'), true);
  await app.driver.switchTo().window(handles.find((h) => h !== main));
  await waitFor(() => app.driver.executeScript('return !document.getElementById("audience-stage").hidden'), { what: 'the first scene' });
  assert.deepEqual(await app.driver.executeScript('return [innerWidth, innerHeight]'), [960, 600]);
  // The stroke is on the audience's scene canvas (its ink is dark on the grid paper).
  const inked = await app.driver.executeScript(`
    const c = document.getElementById('audience-scene');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let n = 0; for (let i = 3; i < d.length; i += 4) if (d[i] > 128) n++; return n;`);
  assert.ok(inked > 200, `stroke pixels on the audience canvas: ${inked}`);
  await screenshot('show-audience-window.png', 'Quillary · .*');
  // Closed after the script has answered: a window closing under its own script leaves no answer to read.
  await app.driver.executeScript('setTimeout(() => window.__quillary.window("close"), 0)');
  await app.driver.switchTo().window(main);
  await waitFor(() => script('return !document.getElementById("present").classList.contains("live")'), { what: 'the show to end' });
  assert.deepEqual(await app.invoke('show_stats'), { ok: true, value: null });
  // The recorded show is offered for export; closing the archive returns the dialog to its setup.
  assert.equal(await script('return document.getElementById("show-dialog").open && !document.getElementById("show-archive").hidden'), true);
  await script('document.getElementById("show-close").click()');
});

test('a LAN show follows the presenter in Chromium: drawing, laser, comments both ways, pause and resume, and the end refuses the viewer', async () => {
  await startFromDialog('lan');
  const link = await waitFor(() => script('const l = document.getElementById("show-link"); return !document.getElementById("show-invite").hidden && l.value'),
    { what: 'the invitation' });
  assert.match(link, /^http:\/\/127\.0\.0\.1:\d+\/#[0-9a-f-]{36}$/);
  await screenshot('show-dialog-lan.png');
  assert.equal(await script('const q = document.getElementById("show-qr"); return q.getContext("2d").getImageData(0, 0, q.width, q.height).data.some((v, i) => i % 4 === 0 && v < 50)'), true);

  profile = mkdtempSync(join(tmpdir(), 'quillary-viewer-'));
  browser = await launchChromium(profile);
  const viewer = browser.pages()[0] ?? (await browser.newPage());
  await viewer.setViewportSize({ width: 800, height: 500 });
  await viewer.goto(link);
  await viewer.waitForFunction(() => !document.getElementById('audience-stage').hidden, null, { timeout: 15000 });
  assert.equal(new URL(viewer.url()).hash, '', 'the token leaves the address bar');
  await viewer.waitForFunction(() => document.getElementById('badge').textContent === '1 人在线观看', null, { timeout: 15000 });
  await waitFor(() => script('return /\\b1\\b/.test(document.getElementById("show-status").textContent)'), { what: 'the viewer count in the dialog' });

  const inkOnViewer = () => viewer.evaluate(() => {
    const c = document.getElementById('audience-scene');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let n = 0;
    for (let i = 3; i < d.length; i += 4) if (d[i] > 128) n++;
    return n;
  });
  const before = await inkOnViewer();
  await script('document.getElementById("show-close").click()');
  await pointerDrag(app, [-100, 80], [120, 120]);
  await waitFor(async () => (await inkOnViewer()) > before + 200, { what: 'the new stroke on the viewer' });

  // The laser, switched on with Alt+L and moved with the pointer, is drawn on the viewer's overlay.
  await app.pressKeys('alt+l');
  await pointerMove(app, [[-60, 0], [-20, 10], [20, 0], [60, 10]]);
  await viewer.waitForFunction(() => {
    const c = document.getElementById('audience-overlay');
    return c.getContext('2d').getImageData(0, 0, c.width, c.height).data.some((v, i) => i % 4 === 3 && v > 100);
  }, null, { timeout: 10000 });
  await app.pressKeys('Escape');

  await viewer.waitForFunction(() => !document.getElementById('comment-bar').hidden, null, { timeout: 10000 });
  await viewer.fill('#comment-name', 'Ann');
  await viewer.fill('#comment-text', 'Nice diagram');
  await viewer.click('#comment-bar button');
  await waitFor(() => script('return [...document.querySelectorAll(".comment-overlay .danmaku")].some((p) => p.textContent === "Ann: Nice diagram")'),
    { what: 'the comment flying in the editor' });
  await viewer.waitForFunction(() => document.getElementById('comment-text').value === '');

  await app.pressKeys('ctrl+shift+p');
  await waitFor(() => script('return document.getElementById("show-dialog").open'));
  assert.equal(await script('return document.getElementById("show-comment-list").textContent'), 'Ann: Nice diagram');

  // Paused, the audience keeps the last picture; resuming brings it up to date.
  await script('document.getElementById("show-pause").click(); document.getElementById("show-close").click()');
  assert.equal(await script('return document.getElementById("present").classList.contains("paused")'), true);
  const frozen = await inkOnViewer();
  await pointerDrag(app, [-120, -120], [100, -90]);
  await new Promise((r) => setTimeout(r, 1500));
  assert.equal(await inkOnViewer(), frozen, 'nothing reaches the viewer while paused');
  await app.pressKeys('ctrl+shift+p');
  await waitFor(() => script('return document.getElementById("show-dialog").open'));
  await script('document.getElementById("show-pause").click()');
  await waitFor(async () => (await inkOnViewer()) > frozen + 200, { what: 'the paused stroke after resuming' });
  // The host's reply reaches the viewer as a blue flying comment.
  await script('const f = document.getElementById("show-reply"); f.querySelector("input").value = "  Thanks!  "; f.requestSubmit()');
  await viewer.waitForFunction(() => [...document.querySelectorAll('#danmaku-stage .danmaku.host')].some((p) => p.textContent.endsWith(': Thanks!')),
    null, { timeout: 10000 });
  assert.equal(await script('return document.querySelector("#show-reply input").value'), '');
  await script('document.getElementById("show-stop").click()');
  await viewer.waitForFunction(() => document.querySelector('.center-msg').textContent === '邀请无效或演示已结束' &&
    !document.querySelector('.center-msg').hidden, null, { timeout: 10000 });
  assert.equal(await viewer.evaluate(() => document.getElementById('comment-bar').hidden), true);
  assert.equal(await script('return document.getElementById("present").classList.contains("live")'), false);
});
