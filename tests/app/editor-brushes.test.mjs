// Every brush and the eraser in the real editor: strokes drawn with the pointer show on screen, are
// saved with the records their brush writes, undo and redo step through them, and the drawing
// comes back unchanged when saved elsewhere and reopened.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { waitFor } from './lib/app.mjs';
import {
  answerDialogs, canvasBox, changedPixels, dragOnCanvas, launchEditor, openEmptyDrawing, openThroughDialog, pageState, pressKey,
  assertPainted, savedObjects, screenPixels, screenshot, waitForSaved,
} from './lib/editor.mjs';

let app, work, answers, editor, path;

before(async () => {
  editor = await launchEditor('quillary-brushes-');
  ({ app, work, answers } = editor);
  path = await openEmptyDrawing(editor, 'brushes', 'paper');
});
after(async () => editor?.close());

const saved = () => savedObjects(path);
/** Waits for a file the editor saves to. */
const written = (file) => waitFor(() => { try { return JSON.parse(readFileSync(file, 'utf8')); } catch { return null; } }, { what: file });
const savedCount = (n) => waitForSaved(path, n);

// Each brush draws one row, left to right; the box is where its ink must show on screen.
const ROWS = [
  { key: '1', kind: 'normal', y: -200, record: (o) => o.type === 'Path' && o.fill === null && o.strokeLineCap === 'round' },
  { key: '2', kind: 'marker', y: -120, record: (o) => o.type === 'Image' && o.src.startsWith('data:image/png') },
  { key: '3', kind: 'pencil', y: -40, record: (o) => o.type === 'Image' && o.src.startsWith('data:image/png') },
  { key: '4', kind: 'watercolor', y: 40, record: (o) => o.type === 'Image' && o.src.startsWith('data:image/png') },
  { key: '5', kind: 'fountain', y: 120, record: (o) => o.type === 'Path' && o.strokeWidth === 0 && o.fill === o.sketchloomColor },
];

function rowBox(canvas, y) {
  return { left: Math.round(canvas.left + canvas.width / 2 - 240), top: Math.round(canvas.top + canvas.height / 2 + y - 20), width: 360, height: 40 };
}

test('each brush inks the screen and saves its own record; the eraser removes ink; undo and redo step through', async () => {
  const canvas = await canvasBox(app);
  let screen = await screenPixels(app);
  for (const [i, row] of ROWS.entries()) {
    await pressKey(app, row.key);
    await dragOnCanvas(app, [-220, row.y], [100, row.y], { steps: 24 });
    const objects = await savedCount(i + 1);
    const object = objects[i];
    assert.equal(object.sketchloomKind, 'stroke');
    assert.equal(object.sketchloomBrushKind, row.kind);
    assert.equal(object.sketchloomColorToken, 'ink');
    assert.ok(row.record(object), `${row.kind} is saved as ${object.type}`);
    const next = await screenPixels(app);
    assert.ok(changedPixels(screen, next, rowBox(canvas, row.y)) > 300, `${row.kind} shows on screen`);
    screen = next;
  }
  assertPainted(await screenshot('brushes.png'), 'the brush strokes');
  const brushChoice = await app.driver.executeScript('return localStorage.getItem("studio-brush-kind")');
  assert.equal(brushChoice, 'fountain');

  // The eraser crosses the pen's row; its stroke removes ink there and takes no colour token.
  await pressKey(app, 'e');
  await dragOnCanvas(app, [-60, -240], [-60, -160], { wave: 0 });
  const [, , , , , eraser] = await savedCount(6);
  assert.equal(eraser.globalCompositeOperation, 'destination-out');
  assert.equal(eraser.sketchloomColorToken, undefined);
  const erased = await screenPixels(app);
  const crossing = { left: Math.round(canvas.left + canvas.width / 2 - 66), top: Math.round(canvas.top + canvas.height / 2 - 210), width: 12, height: 20 };
  assert.ok(changedPixels(screen, erased, crossing) > 20, 'the pen stroke is erased where the eraser crossed it');

  // Undo takes the eraser and the fountain stroke away, on screen too; redo brings them back.
  await pressKey(app, 'z', { ctrlKey: true });
  await pressKey(app, 'z', { ctrlKey: true });
  await savedCount(4);
  const undone = await screenPixels(app);
  assert.ok(changedPixels(screen, undone, rowBox(canvas, 120)) > 300, 'the fountain stroke left the screen');
  await pressKey(app, 'z', { ctrlKey: true, shiftKey: true });
  await savedCount(5);
  // The Edit menu does the same.
  await app.activateMenu('Redo', 'edit');
  await savedCount(6);
  await app.activateMenu('Undo', 'edit');
  await savedCount(5);
  await app.activateMenu('Redo', 'edit');
  assert.equal((await savedCount(6))[5].globalCompositeOperation, 'destination-out');
});

test('on a dark paper ink turns light: the strokes drawn so far and the next one', async () => {
  await app.driver.executeScript(`document.querySelector('[data-action="view-menu"]').click();
    [...document.querySelectorAll('#paper-choices .paper-choice')].find((b) => b.querySelector('.paper-swatch').dataset.bg === 'slate').click();`);
  await waitFor(() => JSON.parse(readFileSync(path, 'utf8')).background === 'slate', { what: 'the slate paper saved' });
  const [pen, marker] = saved();
  assert.equal(pen.stroke, '#f1efe9');
  assert.equal(marker.sketchloomColor, '#f1efe9');
  assert.deepEqual(marker.filters.map((f) => [f.type, f.color]), [['BlendColor', '#f1efe9']]);
  await pressKey(app, '1');
  await dragOnCanvas(app, [-220, 200], [100, 200]);
  assert.equal((await savedCount(7))[6].stroke, '#f1efe9');
});

test('the drawing comes back unchanged: saved elsewhere, closed and reopened', async () => {
  const original = saved();
  const copy = join(work, 'copy.quillary');
  answerDialogs(answers, copy);
  await app.activateMenu('save-as');
  await written(copy);
  assert.deepEqual(savedObjects(copy), original);
  // The page ignores a menu command while the save is still finishing, as it would a user's.
  await waitFor(async () => !(await pageState(app)).busy, { what: 'the save to finish' });
  await app.activateMenu('close-tab');
  await waitFor(async () => !(await pageState(app)).tabs.includes('copy'), { what: 'the tab to close' });
  await openThroughDialog(app, answers, copy);
  const again = join(work, 'again.quillary');
  answerDialogs(answers, again);
  await app.activateMenu('save-as');
  await written(again);
  assert.deepEqual(savedObjects(again), original);
});
