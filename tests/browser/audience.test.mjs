// Packets built by the real scene builder from a Fabric canvas, applied by the audience receiver
// to the read-only stage in headless Chromium: the audience ends up with the presenter's objects.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openHarness } from './lib/harness.mjs';

let h;
before(async () => {
  h = await openHarness('web/tests/browser/audience.ts');
  await h.page.setViewportSize({ width: 400, height: 600 });
});
after(() => h?.close());

test('a recorded sequence of edits reaches the audience as light, whole and order updates', async () => {
  const kinds = [];
  for (const step of ['add', 'move', 'recolour', 'reshape', 'raise', 'remove']) {
    const packet = await h.call('edit', step);
    kinds.push([step, Object.keys(packet).filter((k) => !['revision', 'reset', 'view', 'stroke', 'pointer'].includes(k)).sort().join(',')]);
    const state = await h.call('compare');
    assert.deepEqual(state.audience, state.presenter, `after ${step}`);
  }
  assert.deepEqual(kinds, [
    ['add', 'extras,objects,order'], ['move', 'light'], ['recolour', 'light'], ['reshape', 'objects'], ['raise', 'order'], ['remove', 'order'],
  ]);
  const state = await h.call('compare');
  assert.equal(state.stageHidden, false);
  assert.deepEqual(state.stageSize, ['400px', '300px'], 'the 800 × 600 view fits the 400 px wide window');
  assert.equal(state.fullRequests, 0);
});

test('a lost packet makes the audience ask for one full scene, which brings it back in step', async () => {
  await h.call('edit', 'add');
  await h.call('edit', 'move', true);
  await h.call('edit', 'recolour');
  await h.call('edit', 'reshape');
  let state = await h.call('compare');
  assert.equal(state.fullRequests, 1);
  assert.notDeepEqual(state.audience, state.presenter);
  await h.call('resync');
  state = await h.call('compare');
  assert.deepEqual(state.audience, state.presenter);
  assert.equal(state.fullRequests, 1);
});

test('a light update for an object the audience lacks asks for a full scene', async () => {
  const before = (await h.call('compare')).fullRequests;
  const { revision } = await h.call('edit', 'move');
  await h.call('receive', { revision: revision + 1, reset: false, light: { ghost: { left: 1 } } });
  assert.equal((await h.call('compare')).fullRequests, before + 1);
  await h.call('resync');
});

test('the laser and the spotlight are drawn on the overlay in the presenter\'s coordinates, and null clears it', async () => {
  const now = 1000;
  const laser = { mode: 'laser', color: 'coral', pointer: { x: 600, y: 300 }, radius: 120, now,
    trail: [{ x: 500, y: 300, t: now - 100 }, { x: 600, y: 300, t: now }] };
  const [head, trail, far] = await h.call('pointer', laser, [[600, 300], [550, 300], [100, 100]]);
  assert.ok(head > 200 && trail > 50, `head ${head}, trail ${trail}`);
  assert.equal(far, 0);
  const spot = { mode: 'spotlight', color: 'sky', pointer: { x: 200, y: 200 }, radius: 100, now, trail: [] };
  const [centre, dimmed] = await h.call('pointer', spot, [[200, 200], [700, 500]]);
  assert.equal(centre, 0);
  assert.ok(Math.abs(dimmed - 148) <= 2, `dim alpha ${dimmed}`);
  assert.deepEqual(await h.call('pointer', null, [[700, 500]]), [0]);
});
