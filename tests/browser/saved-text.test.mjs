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
  const { kept, quotedIsLiteral, fresh } = await h.call('written');
  assert.equal(kept, fresh);
  assert.ok(quotedIsLiteral, 'the quoted form is the JSON literal of the text');
});

test('a change while the text is being written is in the text a save then takes', async () => {
  // Enough objects that writing them takes several slices.
  await h.call('mount', 4000);
  const { left, matchesFresh } = await h.call('changedWhileWriting');
  assert.equal(left, 12345);
  assert.ok(matchesFresh);
});
