// Settings records applied to the editor page in Chromium.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openHarness } from './lib/harness.mjs';

let h;
before(async () => {
  h = await openHarness('web/tests/browser/settings-apply.ts');
});
after(() => h?.close());

test('the default pen width is given to the pen only at start and when that setting changes', async () => {
  assert.deepEqual(await h.call('apply', { defaultStrokeWidth: 5 }, true), [5]);
  // Other changes (dark mode, language, rulers) leave the width the user has picked since.
  assert.deepEqual(await h.call('apply', { appearance: 'dark' }), [5]);
  assert.deepEqual(await h.call('apply', { language: 'de', showRulers: true }), [5]);
  assert.deepEqual(await h.call('apply', { defaultStrokeWidth: 12 }), [5, 12]);
  assert.deepEqual(await h.call('apply', { appearance: 'light' }), [5, 12]);
});
