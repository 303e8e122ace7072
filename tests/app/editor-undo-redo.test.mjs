// Undo and redo in the real editor with real X pointer and keys: a move undone comes back with redo
// even after the node was clicked in between, and an undo still running when another drawing is
// opened stays in its own drawing's file.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { waitFor } from './lib/app.mjs';
import { answerDialogs, canvasBox, launchEditor, openThroughDialog, pageState, savedObjects, xPointer } from './lib/editor.mjs';

let app, editor, first, canvas, pointer;

const rect = (id, left, top) => ({
  type: 'Rect', version: '7.4.0', originX: 'left', originY: 'top', left, top, width: 120, height: 80, fill: '', stroke: '#252c2a',
  strokeWidth: 2, sketchloomId: id, sketchloomKind: 'shape', sketchloomColorToken: 'ink',
});
const drawing = (documentId, objects) =>
  JSON.stringify({ version: 4, background: 'white', updatedAt: 1, documentId, viewport: { zoom: 1, x: 0, y: 0 }, json: { version: '7.4.0', objects } });
const NODE = '11111111-1111-4111-8111-111111111111';

before(async () => {
  editor = await launchEditor('quillary-undo-');
  app = editor.app;
  first = join(editor.work, 'first.quillary');
  writeFileSync(first, drawing('aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa', [rect(NODE, 100, 100)]));
  await openThroughDialog(app, editor.answers, first);
  canvas = await canvasBox(app);
  pointer = await xPointer(app);
  await app.pressKeys('v');
});
after(async () => editor?.close());

/** A scene point on the page (the view is the identity). */
const at = (x, y) => [canvas.left + x, canvas.top + y];
const nodeLeft = () => Math.round(savedObjects(first).find((o) => o.sketchloomId === NODE).left);
const waitLeft = (left, what) => waitFor(() => nodeLeft() === left, { what, timeout: 20000 });

test('a move undone comes back with redo after a click on the node', async () => {
  await pointer.drag(at(160, 140), at(360, 240));
  await waitLeft(300, 'the move saved');
  await app.pressKeys('ctrl+z');
  await waitLeft(100, 'the move undone');
  // A click selects the node: no change, so the redo list stays.
  await pointer.click(...at(160, 140));
  await pointer.click(...at(700, 500));
  await app.pressKeys('ctrl+shift+z');
  await waitLeft(300, 'the move redone');
});

test('opening another drawing while an undo runs leaves both files to their own drawings', async () => {
  const second = join(editor.work, 'second.quillary');
  const secondText = drawing('bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb', [rect('22222222-2222-4222-8222-222222222222', 400, 300)]);
  writeFileSync(second, secondText);
  const before = nodeLeft();
  answerDialogs(editor.answers, second);
  await app.pressKeys('ctrl+z');
  await app.activateMenu('open');
  await waitFor(async () => {
    const state = await pageState(app);
    return state.active === 'second' && !state.busy;
  }, { what: 'the second drawing' });
  // Long enough for any automatic save that would follow.
  await new Promise((resolve) => setTimeout(resolve, 1500));
  assert.equal(readFileSync(second, 'utf8'), secondText, 'the opened drawing is not written over');
  const objects = savedObjects(first);
  assert.deepEqual(objects.map((o) => o.sketchloomId), [NODE], 'the first file holds its own node only');
  assert.ok([before, 100].includes(nodeLeft()), `the first file holds its node before or after the undo: ${nodeLeft()}`);
});
