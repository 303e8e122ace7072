// The laser pointer and spotlight in headless Chromium, moved by the mouse: the trail's life, a
// fresh trail on re-entry, the spotlight's wheel, and what the audience gets when the tool is off.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openHarness } from './lib/harness.mjs';

let h;
before(async () => {
  h = await openHarness('web/tests/browser/presenter.ts');
});
after(() => h?.close());

const sweep = async (points) => {
  for (const [x, y] of points) await h.page.mouse.move(x, y);
};

test('a laser held still fades to its head within 480 ms; leaving and re-entering starts a new trail', async () => {
  await h.call('setMode', 'laser');
  await h.page.mouse.move(100, 100);
  await sweep([[150, 120], [200, 140], [260, 160], [320, 180]]);
  const moving = (await h.call('state')).last;
  assert.equal(moving.mode, 'laser');
  assert.ok(moving.trail.length >= 2, `trail of ${moving.trail.length}`);
  assert.ok(moving.trail.every((p) => moving.now - p.t <= 480), 'only the last 480 ms are kept');
  assert.deepEqual(moving.pointer, { x: 320, y: 180 });
  await h.call('waitMs', 600);
  const still = (await h.call('state')).last;
  assert.deepEqual(still.trail, [], 'the trail has faded');
  assert.deepEqual(still.pointer, { x: 320, y: 180 }, 'the head stays');

  await h.page.mouse.move(700, 300); // out of the 600 × 400 host
  assert.equal((await h.call('state')).last.pointer, null);
  await sweep([[500, 300], [520, 310]]);
  const back = (await h.call('state')).last;
  assert.ok(back.trail.every((p) => p.x >= 500), 'no line across from where the cursor left');
});

test('the wheel sizes the spotlight between 60 and 280 px and never reaches the canvas; in laser mode it changes nothing', async () => {
  await h.call('setMode', 'spotlight');
  await h.page.mouse.move(300, 200);
  for (let i = 0; i < 5; i += 1) await h.page.mouse.wheel(0, 400);
  let s = await h.call('state');
  assert.equal(s.last.radius, 60);
  for (let i = 0; i < 10; i += 1) await h.page.mouse.wheel(0, -400);
  s = await h.call('state');
  assert.equal(s.last.radius, 280);
  assert.equal(s.wheelSeen, 0);
  await h.call('setMode', 'laser');
  await h.page.mouse.wheel(0, 400);
  await h.page.mouse.move(310, 205);
  assert.equal((await h.call('state')).last.radius, 280);
});

test('turning the tool off sends the audience a null pointer once and hides the overlay; the colour is kept', async () => {
  await h.call('setColour', 'rainbow');
  const before = await h.call('state');
  assert.equal(before.stored, 'rainbow');
  assert.equal(before.last.color, 'rainbow');
  await h.call('setMode', 'off');
  const off = await h.call('state');
  assert.equal(off.last, null);
  assert.equal(off.overlayHidden, true);
  await h.page.mouse.move(100, 100);
  assert.equal((await h.call('state')).count, off.count, 'nothing more is sent while off');
});
