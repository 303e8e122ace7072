// A public show from the real application through the real quillary-relay on 127.0.0.1, watched
// in Chromium on the page the relay serves: the viewer draws the presenter's drawing, a node the
// presenter moves appears at its new place, and stopping the show tells the viewer it has ended.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser } from '../browser/lib/chromium.mjs';
import { startRelayProcess } from '../support/relay/process.mjs';
import { waitFor } from './lib/app.mjs';
import { launchEditor, openThroughDialog } from './lib/editor.mjs';

let relay, editor, app, browser;
before(async () => {
  relay = await startRelayProcess();
  editor = await launchEditor('quillary-public-relay-', { env: { QUILLARY_RELAY_URL: relay.base } });
  ({ app } = editor);
  const path = join(editor.work, 'node.quillary');
  const node = { type: 'Rect', version: '7.4.0', originX: 'left', originY: 'top', left: 200, top: 150, width: 120, height: 80, fill: '#ff0000',
    stroke: '#252c2a', strokeWidth: 2, sketchloomId: '6f1c2d3e-4b5a-4c6d-8e7f-90a1b2c3d4e5', sketchloomKind: 'shape', sketchloomColorToken: 'ink' };
  writeFileSync(path, JSON.stringify({ version: 4, background: 'white', updatedAt: 1, documentId: 'bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb',
    viewport: { zoom: 1, x: 0, y: 0 }, json: { version: '7.4.0', objects: [node] } }));
  await openThroughDialog(app, editor.answers, path);
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await editor?.close();
  await relay?.stop();
});

const script = (source, ...args) => app.driver.executeScript(source, ...args);

/** The box of what is drawn on the viewer's object canvas (the paper lies under it, apart), or null. */
const drawnBox = (page) => page.evaluate(() => {
  const canvas = document.getElementById('audience-scene');
  const { data, width, height } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
  let box = null;
  for (let y = 0; y < height; y += 2) for (let x = 0; x < width; x += 2) {
    const i = (y * width + x) * 4;
    if (data[i + 3] > 200) {
      box = box ?? { left: x, right: x, top: y, bottom: y };
      Object.assign(box, { left: Math.min(box.left, x), right: Math.max(box.right, x), top: Math.min(box.top, y), bottom: Math.max(box.bottom, y) });
    }
  }
  return box;
});

test('the viewer in Chromium draws the presenter\'s node, follows its move, and learns that the show ended', async () => {
  await app.pressKeys('ctrl+shift+p');
  await waitFor(() => script('return document.getElementById("show-dialog").open'), { what: 'the show dialog' });
  await script('const s = document.getElementById("show-output"); s.value = "public"; s.dispatchEvent(new Event("change"))');
  assert.match(await script('return document.getElementById("show-help").textContent'), /\b80\b/, 'the help line names the room size');
  await script('document.getElementById("show-start").click()');
  const link = await waitFor(() => script('return !document.getElementById("show-invite").hidden && document.getElementById("show-link").value'),
    { what: 'the room link' });
  assert.match(link, new RegExp(`^${relay.base}/live/#[a-z2-9]{4}-[a-z2-9]{4}\\.[A-Za-z0-9_-]{22}$`));
  await script('document.getElementById("show-close").click()');

  const context = await browser.newContext({ locale: 'en-US', viewport: { width: 960, height: 640 } });
  const viewer = await context.newPage();
  const errors = [];
  viewer.on('pageerror', (error) => errors.push(error));
  await viewer.goto(link);
  const first = await waitFor(() => drawnBox(viewer), { what: 'the node at the viewer' }).catch(async (error) => {
    console.log(JSON.stringify(await viewer.evaluate(() => ({ data: { ...document.body.dataset }, stage: document.getElementById('audience-stage').hidden,
      size: [document.getElementById('audience-scene').width, document.getElementById('audience-scene').height] }))), errors.map(String));
    throw error;
  });

  // Select the node and nudge it right with the keyboard, as a presenter would.
  await app.pressKeys('ctrl+a');
  for (let i = 0; i < 6; i += 1) await app.pressKeys('shift+Right');
  const moved = await waitFor(async () => {
    const box = await drawnBox(viewer);
    return box && box.left > first.left + 10 ? box : null;
  }, { what: 'the node moved at the viewer' });
  assert.ok(Math.abs(moved.top - first.top) <= 2, 'moved sideways only');
  assert.ok(Math.abs((moved.right - moved.left) - (first.right - first.left)) <= 3, 'the same size');

  await app.pressKeys('ctrl+shift+p');
  await waitFor(() => script('return document.getElementById("show-dialog").open'), { what: 'the show dialog' });
  await script('document.getElementById("show-stop").click()');
  await viewer.waitForFunction(() => document.body.dataset.status === 'ended', null, { timeout: 15_000 });
  assert.equal(await viewer.textContent('#status'), 'The show has ended.');
  assert.deepEqual(errors, []);
  await context.close();
});
