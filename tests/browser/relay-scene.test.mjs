// The relay scene as Chromium reads it off a Fabric canvas: images at 0.7 of their size as WebP
// with their source size, oversized images sent as they are, the viewport centre and the preview.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openHarness } from './lib/harness.mjs';

let h;
before(async () => {
  h = await openHarness('web/tests/browser/relay-scene.ts');
  await h.call('mount');
});
after(() => h?.close());

test('images are reduced once to 0.7 as WebP; one beyond 16384 pixels a side travels unchanged', async () => {
  const scene = await h.call('read', 'light');
  assert.equal(scene.order.length, 3);
  assert.ok(scene.order.every((id) => /^[0-9a-f-]{36}$/.test(id)));
  assert.deepEqual(scene.images, [
    { prefix: 'data:image/webp;base64', size: [140, 70], source: [200, 100] },
    { prefix: 'data:image/png;base64,', size: [16385, 1], source: [null, null] },
  ]);
  assert.equal(scene.stable, true, 'a second read gives the same scene');
});

test('the viewport names the scene point at the canvas centre; dark papers are named apart; the preview is the top layer at 0.7', async () => {
  const light = await h.call('read', 'light');
  assert.deepEqual(light.viewport, { x: 150, y: 55, zoom: 2, width: 400, height: 300 });
  assert.equal(light.background, 'slate');
  assert.equal((await h.call('read', 'dark')).background, 'slate-dark');
  assert.deepEqual(light.preview, { prefix: 'data:image/webp;base64', size: [280, 210] });
});

test('an image that clips another object is reduced like any other', async () => {
  const reduced = { prefix: 'data:image/webp;base64', size: [140, 70], source: [200, 100] };
  assert.deepEqual(await h.call('clipped'), [reduced, reduced]);
});
