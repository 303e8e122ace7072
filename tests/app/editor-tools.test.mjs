// The drawing tools in the real editor: a pen stroke and a rectangle drawn with the pointer are
// saved with the drawing, tool keys switch the dock, and the zoom buttons step the read-out.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { waitFor } from './lib/app.mjs';
import { launchEditor, openThroughDialog } from './lib/editor.mjs';

let app, work, answers, editor;

before(async () => {
  editor = await launchEditor('quillary-tools-');
  ({ app, work, answers } = editor);
});
after(async () => editor?.close());

const savedKinds = (path) => JSON.parse(readFileSync(path, 'utf8')).json.objects.map((o) => o.sketchloomKind);
const activeTool = () => app.driver.executeScript('return document.querySelector("#dock [data-tool].active")?.dataset.tool');

// The driver offers no pointer actions here, so the page receives the events a mouse sends.
const drag = (from, to) => app.driver.executeAsyncScript(`
  const [from, to, done] = arguments;
  const canvas = document.querySelector('#paper .upper-canvas');
  const box = canvas.getBoundingClientRect();
  const at = ([x, y]) => ({ clientX: box.left + box.width / 2 + x, clientY: box.top + box.height / 2 + y });
  const send = (target, type, point, buttons) => target.dispatchEvent(new MouseEvent(type, {
    ...at(point), button: 0, buttons, bubbles: true, cancelable: true, composed: true }));
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  (async () => {
    send(canvas, 'mousedown', from, 1);
    for (let i = 1; i <= 12; i += 1) {
      await frame();
      const p = [from[0] + ((to[0] - from[0]) * i) / 12, from[1] + ((to[1] - from[1]) * i) / 12 + Math.sin(i) * 8];
      send(canvas, 'mousemove', p, 1);
    }
    send(canvas, 'mouseup', to, 0);
    await frame();
    done();
  })();`, from, to);

const press = (key) => app.driver.executeScript(
  `window.dispatchEvent(new KeyboardEvent('keydown', { key: arguments[0], bubbles: true, cancelable: true }));`, key);

test('a pen stroke and a rectangle drawn with the pointer are saved; keys switch tools; zoom steps by 120 %; the magnet button opens its presets', async () => {
  const path = join(work, 'sketch.quillary');
  writeFileSync(path, JSON.stringify({ version: 4, json: { version: '7.4.0', objects: [] }, background: 'grid', updatedAt: 1 }));
  await openThroughDialog(app, answers, path);
  assert.equal(await activeTool(), 'pen');

  await drag([-120, -60], [40, 20]);
  await waitFor(() => savedKinds(path).length === 1, { what: 'the saved stroke' });
  assert.deepEqual(savedKinds(path), ['stroke']);

  await press('r');
  assert.equal(await activeTool(), 'rectangle');
  await drag([60, 40], [160, 120]);
  await waitFor(() => savedKinds(path).length === 2, { what: 'the saved rectangle' });
  assert.deepEqual(savedKinds(path), ['stroke', 'shape']);
  assert.equal(await activeTool(), 'select', 'a finished shape returns to selecting');

  const zoomIn = 'document.querySelector(\'[data-action="zoom-in"]\').click(); return document.getElementById("zoom").textContent';
  assert.equal(await app.driver.executeScript(zoomIn), '120%');

  const magnets = 'document.querySelector(\'[data-action="magnets"]\').click(); const p = document.getElementById("magnet-popover"); return !p.hidden && p.querySelectorAll("button").length';
  assert.ok(await app.driver.executeScript(magnets) > 0, 'the magnet button opens the preset popover');
});
