// Releasing a pencil or watercolor stroke drawn with the real X pointer: the stroke shows in every
// frame from the moment its ink first appears until it has landed on the drawing and settled, it
// lands in the saved file as the PNG image the brush writes, and undo takes one step per stroke.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import {
  canvasBox, changedPixels, launchEditor, openEmptyDrawing, pointerDrag, pressKey, savedObjects, screenPixels, waitForSaved,
} from './lib/editor.mjs';

let app, editor, path;

before(async () => {
  editor = await launchEditor('quillary-brush-release-');
  ({ app } = editor);
  path = await openEmptyDrawing(editor, 'release', 'paper');
});
after(async () => editor?.close());

/**
 * Watches a box of the canvas (page pixels from the canvas centre) in every frame: whether the top
 * layer (the live picture) or the drawing shows ink there. Ends once the drawing has shown it for
 * 30 frames in a row, i.e. after the stroke has landed and the redraws that follow have run.
 */
const watch = (box) => app.driver.executeScript(`
  const [left, top, width, height] = arguments[0];
  const upper = document.querySelector('#paper .upper-canvas');
  const lower = document.querySelector('#paper .lower-canvas');
  const bounds = upper.getBoundingClientRect();
  const k = upper.width / bounds.width;
  const area = [(bounds.width / 2 + left) * k, (bounds.height / 2 + top) * k, width * k, height * k].map(Math.round);
  const inked = (canvas) => canvas.getContext('2d').getImageData(...area).data.some((v, i) => i % 4 === 3 && v > 0);
  const seen = window.__strokeWatch = { frames: 0, inkFrames: 0, blankAfterInk: 0, landedFrames: 0, trace: '', done: false };
  const start = performance.now();
  const frame = () => {
    const live = inked(upper);
    const drawn = inked(lower);
    seen.frames += 1;
    // u: the live picture only, l: the drawing only, b: both, .: neither.
    seen.trace += live ? (drawn ? 'b' : 'u') : drawn ? 'l' : '.';
    if (live || drawn) seen.inkFrames += 1;
    else if (seen.inkFrames) seen.blankAfterInk += 1;
    seen.landedFrames = drawn ? seen.landedFrames + 1 : 0;
    if (seen.landedFrames >= 30 || performance.now() - start > 30000) seen.done = true;
    else requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);`, box);

const watched = async () => {
  for (;;) {
    const seen = await app.driver.executeScript('return window.__strokeWatch');
    if (seen.done) return seen;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
};

const ROWS = [
  { key: '3', kind: 'pencil', y: -120 },
  { key: '4', kind: 'watercolor', y: 60 },
];

test('a pencil or watercolor stroke shows in every frame through its release and lands in the file as its PNG', async () => {
  const canvas = await canvasBox(app);
  for (const [i, { key, kind, y }] of ROWS.entries()) {
    await pressKey(app, key);
    const screen = await screenPixels(app);
    // The first stretch of the stroke is watched from before the press until well after it landed.
    await watch([-200, y - 20, 60, 40]);
    await pointerDrag(app, [-200, y], [120, y + 10], { steps: 40 });
    const seen = await watched();
    assert.ok(seen.inkFrames > 30, `${kind}: the stroke showed (${JSON.stringify(seen)})`);
    assert.equal(seen.landedFrames, 30, `${kind}: the stroke landed on the drawing`);
    assert.equal(seen.blankAfterInk, 0, `${kind}: no frame without the stroke once it showed (${seen.trace})`);

    const object = (await waitForSaved(path, i + 1))[i];
    assert.equal(object.type, 'Image');
    assert.equal(object.sketchloomBrushKind, kind);
    assert.match(object.src, /^data:image\/png;base64,/);
    // The PNG is the raster the stroke was drawn into: its size is the image's, and it has ink.
    const png = Buffer.from(object.src.split(',')[1], 'base64');
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [object.width, object.height], `${kind}: PNG size`);
    assert.ok(object.width * object.scaleX > 250, `${kind}: the image spans the stroke`);
    const next = await screenPixels(app);
    const row = { left: Math.round(canvas.left + canvas.width / 2 - 190), top: Math.round(canvas.top + canvas.height / 2 + y - 15), width: 290, height: 40 };
    assert.ok(changedPixels(screen, next, row) > 300, `${kind} shows on screen`);
  }
});

test('two strokes released one right after the other are two undo steps', async () => {
  const before = savedObjects(path).map((o) => o.sketchloomBrushKind);
  await pressKey(app, '3');
  await pointerDrag(app, [-200, 180], [100, 190], { steps: 12 });
  await pressKey(app, '4');
  await pointerDrag(app, [-200, 240], [100, 250], { steps: 12 });
  const kinds = async (n) => (await waitForSaved(path, n)).map((o) => o.sketchloomBrushKind);
  assert.deepEqual(await kinds(before.length + 2), [...before, 'pencil', 'watercolor']);
  await pressKey(app, 'z', { ctrlKey: true });
  assert.deepEqual(await kinds(before.length + 1), [...before, 'pencil']);
  await pressKey(app, 'z', { ctrlKey: true });
  assert.deepEqual(await kinds(before.length), before);
});
