// The drawing's text written a few objects at a time between frames (what saves and undo steps
// take) is exactly the text the canvas serialises at once, and never outlives a change.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openHarness } from './lib/harness.mjs';

let h;
before(async () => {
  h = await openHarness('web/tests/browser/saved-text.ts');
});
after(() => h?.close());

test('the text written between frames is the text serialised at once, selection and escapes included', async () => {
  await h.call('mount', 400);
  const { kept, canvasIsPart, bytesAreText, fresh } = await h.call('written');
  assert.equal(kept, fresh);
  assert.ok(canvasIsPart, 'the canvas text (what a version digest reads) is the JSON of the text\'s canvas part');
  assert.ok(bytesAreText, 'the bytes a save sends are the text and its canvas part as UTF-8');
});

test('a change while the text is being written is in the text a save then takes', async () => {
  // Enough objects that writing them takes several slices.
  await h.call('mount', 4000);
  const { left, matchesFresh } = await h.call('changedWhileWriting');
  assert.equal(left, 12345);
  assert.ok(matchesFresh);
});

test('undo steps share the text of the objects an edit left alone, and a click that changed nothing is no step', async () => {
  await h.call('mount', 400);
  const { shared, objects, lefts } = await h.call('undoSteps');
  // The two steps differ in the one object the second edit moved.
  assert.equal(shared, objects - 1);
  const [start] = lefts;
  assert.deepEqual(lefts, [start, [500, start[1]], start, [500, start[1]], [500, 600]]);
});
