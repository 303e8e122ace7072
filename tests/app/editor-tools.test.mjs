// The drawing tools in the real editor: shapes, text, a pasted image and a magnet made with the
// pointer, keys and clipboard are saved with the drawing and show on screen; the wheel pans and
// zooms at the pointer; Ctrl+. hides the chrome; the view popover's switches work.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { waitFor } from './lib/app.mjs';
import {
  canvasBox, changedPixels, clickOnCanvas, dragOnCanvas, launchEditor, openEmptyDrawing, pressKey, savedObjects, screenPixels,
  waitForSaved,
} from './lib/editor.mjs';

let app, work, editor, path;

before(async () => {
  editor = await launchEditor('quillary-tools-');
  ({ app, work } = editor);
  path = await openEmptyDrawing(editor, 'sketch', 'grid');
});
after(async () => editor?.close());

const saved = () => savedObjects(path);
const savedCount = (n) => waitForSaved(path, n);
const activeTool = () => app.driver.executeScript('return document.querySelector("#dock [data-tool].active")?.dataset.tool');
const zoomReadout = () => app.driver.executeScript('return document.getElementById("zoom").textContent');

/** A box of the page around a point given from the canvas centre. */
const around = (canvas, [x, y], half) => ({
  left: Math.round(canvas.left + canvas.width / 2 + x - half), top: Math.round(canvas.top + canvas.height / 2 + y - half), width: 2 * half, height: 2 * half,
});

test('a pen stroke and a rectangle drawn with the pointer are saved; keys switch tools', async () => {
  assert.equal(await activeTool(), 'pen');
  await dragOnCanvas(app, [-120, -60], [40, 20]);
  assert.deepEqual((await savedCount(1)).map((o) => o.sketchloomKind), ['stroke']);

  await pressKey(app, 'r');
  assert.equal(await activeTool(), 'rectangle');
  await dragOnCanvas(app, [60, 40], [160, 120]);
  const [, shape] = await savedCount(2);
  assert.equal(shape.sketchloomKind, 'shape');
  assert.equal(shape.type, 'Rect');
  assert.equal(await activeTool(), 'select', 'a finished shape returns to selecting');
});

test('a click with the text tool writes the placeholder text there; ending the edit returns to selecting', async () => {
  const canvas = await canvasBox(app);
  const before = await screenPixels(app);
  await pressKey(app, 't');
  await clickOnCanvas(app, [-300, 150]);
  const text = (await savedCount(3))[2];
  assert.equal(text.sketchloomKind, 'text');
  assert.equal(text.type, 'IText');
  assert.ok(['Type here', '输入文字'].includes(text.text), text.text);
  assert.equal(await activeTool(), 'text', 'still editing');
  await clickOnCanvas(app, [300, -200]);
  await waitFor(async () => (await activeTool()) === 'select', { what: 'the select tool after editing' });
  const after = await screenPixels(app);
  assert.ok(changedPixels(before, after, around(canvas, [-260, 168], 40)) > 100, 'the text shows on screen');
});

test('an image copied to the system clipboard is pasted at the centre of the view at its own size', async () => {
  const png = join(work, 'copied.png');
  const dataUrl = await app.driver.executeScript(`const c = document.createElement('canvas'); c.width = 300; c.height = 200;
    const g = c.getContext('2d'); g.fillStyle = '#3366cc'; g.fillRect(0, 0, 300, 200); g.fillStyle = '#ffcc00'; g.fillRect(50, 50, 100, 60);
    return c.toDataURL('image/png');`);
  writeFileSync(png, Buffer.from(dataUrl.split(',')[1], 'base64'));
  const owner = spawn('xclip', ['-selection', 'clipboard', '-t', 'image/png', '-i', png], { stdio: 'ignore' });
  try {
    await new Promise((resolve) => setTimeout(resolve, 300));
    const canvas = await canvasBox(app);
    const before = await screenPixels(app);
    await app.pressKeys('ctrl+v');
    const image = (await savedCount(4))[3];
    assert.equal(image.sketchloomKind, 'image');
    assert.equal(image.type, 'Image');
    assert.match(image.src, /^data:image\/(png|webp);base64,/);
    assert.deepEqual([image.width, image.height, image.scaleX], [300, 200, 1]);
    const centre = [image.left + 150, image.top + 100];
    assert.deepEqual(centre.map(Math.round), [Math.round(canvas.width / 2), Math.round(canvas.height / 2)]);
    const after = await screenPixels(app);
    assert.ok(changedPixels(before, after, around(canvas, [0, 0], 90)) > 20000, 'the image shows on screen');
  } finally {
    owner.kill();
  }
});

test('M opens the magnet presets; the picked one is placed with a click; unfollowed, it keeps its screen size', async () => {
  const canvas = await canvasBox(app);
  const before = await screenPixels(app);
  await pressKey(app, 'm');
  const magnetsActive = await app.driver.executeScript(`const button = document.querySelector('[data-action="magnets"]');
    if (document.getElementById('magnet-popover').hidden) return 'M did not open the presets';
    const star = [...document.querySelectorAll('#magnet-popover button')].find((b) => b.title === 'Rose Star' || b.title === '玫瑰星形');
    star.click();
    return button.classList.contains('active');`);
  assert.equal(magnetsActive, true, 'picking a preset takes up the magnet tool');
  await clickOnCanvas(app, [320, 160]);
  const magnet = (await savedCount(5))[4];
  assert.equal(magnet.sketchloomKind, 'magnet');
  assert.equal(magnet.sketchloomMagnet, 'star');
  assert.equal(magnet.objects.length, 3, 'rim, body and highlight');
  const after = await screenPixels(app);
  assert.ok(changedPixels(before, after, around(canvas, [320, 160], 30)) > 300, 'the magnet shows on screen');

  // With "Magnets Follow Zoom" off in the view popover, a magnet keeps its screen size: 1 / zoom.
  const followZoom = () => app.driver.executeScript('const box = document.getElementById("magnet-follow-zoom"); box.click(); return box.checked;');
  assert.equal(await followZoom(), false);
  await pressKey(app, '=', { ctrlKey: true });
  await app.activateMenu('save'); // a view change alone is not written
  // Files keep four decimals.
  await waitFor(() => Math.abs(saved()[4].scaleX - 1 / 1.2) < 1e-4, { what: 'the magnet at 1 / 1.2' });
  assert.equal(await app.driver.executeScript('return localStorage.getItem("studio-magnet-follow-zoom")'), 'false');
  assert.equal(await followZoom(), true);
  await pressKey(app, '0', { ctrlKey: true });
  await app.activateMenu('save');
  await waitFor(() => saved()[4].scaleX === 1, { what: 'the magnet back at scale 1' });
});

test('the wheel pans; with Control it zooms about the pointer; the keys and buttons step the zoom', async () => {
  const wheel = (point, init) => app.driver.executeAsyncScript(`const [point, init, done] = arguments;
    window.addEventListener('sketchloom:view', (e) => done(e.detail), { once: true });
    const area = document.getElementById('paper'); const box = area.getBoundingClientRect();
    area.dispatchEvent(new WheelEvent('wheel', { ...init, deltaMode: 0, bubbles: true, cancelable: true,
      clientX: box.left + box.width / 2 + point[0], clientY: box.top + box.height / 2 + point[1] }));`, point, init);
  // The grid paper's lines (#e0e4ea, every 24 units) move with the view.
  const gridColumns = async () => {
    const canvas = await canvasBox(app);
    const screen = await screenPixels(app);
    const y = canvas.top + 300;
    const xs = [];
    for (let x = canvas.left + 1; x < canvas.left + 400; x += 1) {
      const [r, g, b] = screen.pixel(x, y);
      if (Math.abs(r - 224) + Math.abs(g - 228) + Math.abs(b - 234) < 12) xs.push(x - canvas.left);
    }
    return xs;
  };
  const before = await gridColumns();
  const panned = await wheel([0, 0], { deltaX: 40, deltaY: 30 });
  assert.deepEqual([panned.zoom, panned.x, panned.y], [1, -40, -30]);
  const after = await gridColumns();
  assert.ok(before.length >= 10, `grid lines on screen: ${before}`);
  const residues = (xs, shift) => [...new Set(xs.map((x) => (x + shift) % 24))];
  assert.equal(residues(before, 0).length, 1, `one line every 24 pixels: ${before}`);
  assert.deepEqual(residues(after, 40), residues(before, 0), 'the lines moved 40 pixels left with the view');

  const point = [200, -100];
  const canvas = await canvasBox(app);
  const local = [canvas.width / 2 + point[0], canvas.height / 2 + point[1]];
  const { zoom, x, y } = await wheel(point, { deltaY: -300, ctrlKey: true });
  assert.ok(Math.abs(zoom - 0.999 ** -300) < 1e-9, String(zoom));
  // The scene point under the pointer stays under it.
  const scene = [(local[0] + 40), (local[1] + 30)];
  assert.ok(Math.abs((local[0] - x) / zoom - scene[0]) < 1e-6 && Math.abs((local[1] - y) / zoom - scene[1]) < 1e-6);
  assert.equal(await zoomReadout(), `${Math.round(zoom * 100)}%`);

  await pressKey(app, '0', { ctrlKey: true });
  assert.equal(await zoomReadout(), '100%');
  await app.driver.executeScript('document.querySelector(\'[data-action="zoom-in"]\').click()');
  assert.equal(await zoomReadout(), '120%');
});

test('Control+. hides the editor chrome and brings it back', async () => {
  const dockShown = (shown) => waitFor(async () => (await app.driver.executeScript('return document.getElementById("dock").getClientRects().length > 0')) === shown);
  await app.pressKeys('ctrl+period');
  await dockShown(false);
  assert.ok(await app.driver.executeScript('return document.getElementById("studio").classList.contains("zen-mode")'));
  await app.pressKeys('ctrl+period');
  await dockShown(true);
});

test('the rulers switch in the view popover and Ctrl+Shift+R agree', async () => {
  const state = () => app.driver.executeScript(`return [document.getElementById('studio').classList.contains('rulers-visible'),
    document.getElementById('rulers-toggle').checked, !document.querySelector('#ruler-x canvas').hidden]`);
  const before = await state();
  assert.equal(new Set(before).size, 1, `class, switch and canvas agree: ${before}`);
  await app.driver.executeScript('document.getElementById("rulers-toggle").click()');
  assert.deepEqual(await state(), before.map((v) => !v));
  await pressKey(app, 'R', { ctrlKey: true, shiftKey: true });
  assert.deepEqual(await state(), before);
});
