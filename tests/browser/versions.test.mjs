// Local version checkpoints in headless Chromium against a real IndexedDB, with a clock the test
// moves: the five-minute rule, unchanged content, pruning to 20 automatic versions, named ones kept.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openHarness } from './lib/harness.mjs';

let h;
before(async () => {
  h = await openHarness('web/tests/browser/versions.ts');
});
after(() => h?.close());

test('two saves 2 minutes apart make one version; 6 minutes after the first only changed content makes another', async () => {
  assert.ok(await h.call('save', 'a', 0, 'first'));
  assert.equal(await h.call('save', 'a', 2, 'second'), null);
  assert.equal(await h.call('save', 'a', 6, 'first'), null, 'same content as the newest version');
  assert.ok(await h.call('save', 'a', 12, 'third'));
  const list = await h.call('versions', 'a');
  assert.deepEqual(list.map((v) => [v.minute, v.label]), [[12, ''], [0, '']]);
  assert.match(list[0].digest, /^[0-9a-f]{64}$/);
  assert.equal(JSON.parse(list[0].content).json.objects[0].text, 'third');
  assert.equal(list[0].bytes, new TextEncoder().encode(list[0].content).length);
});

test('a new page session still respects the newest stored version', async () => {
  await h.call('newSession');
  assert.equal(await h.call('save', 'a', 14, 'fourth'), null, 'the newest is 2 minutes old');
  assert.ok(await h.call('save', 'a', 18, 'fourth'), 'five minutes after the newest, changed content');
});

test('the 21st automatic version prunes the oldest; named versions stay', async () => {
  await h.call('newSession');
  await h.call('named', 'b', 1, 'Client approval');
  for (let i = 0; i < 20; i += 1) assert.ok(await h.call('save', 'b', 10 + i * 6, `v${i}`), `checkpoint ${i}`);
  let list = await h.call('versions', 'b');
  assert.equal(list.filter((v) => !v.label).length, 20);
  await h.call('save', 'b', 10 + 20 * 6, 'v20');
  list = await h.call('versions', 'b');
  const automatic = list.filter((v) => !v.label);
  assert.equal(automatic.length, 20);
  assert.equal(automatic.at(-1).minute, 16, 'the oldest automatic version (minute 10) is gone');
  assert.deepEqual(list.filter((v) => v.label).map((v) => v.label), ['Client approval']);
  assert.equal(list.length, 21);
});

test('database failures reach the message line; a missing database only disables versions', async () => {
  const reported = await h.call('failures');
  assert.deepEqual(reported, ['Error: disk full']);
});

test('two saves whose checkpoints overlap store one automatic version', async () => {
  await h.call('newSession');
  assert.equal(await h.call('overlapping', 'c', 0), 1);
  assert.equal((await h.call('versions', 'c')).length, 1);
});
