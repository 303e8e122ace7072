// The export region, PNG, SVG, thumbnails and frames against the real Fabric.js in headless Chromium.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { openHarness } from './lib/harness.mjs';

const rect = (left, top, width, height, extra = {}) =>
  ({ type: 'Rect', originX: 'left', originY: 'top', left, top, width, height, fill: '#1f2328', strokeWidth: 0, ...extra });
const doc = (...objects) => ({ version: 4, json: { version: '7.4.0', objects } });

let h;
before(async () => {
  h = await openHarness('web/tests/browser/export.ts');
});
after(() => h?.close());

describe('PNG size and scale', () => {
  const cases = [
    { name: 'one 100 × 50 object, all, scale 2: margins of 32', objects: [rect(10, 20, 100, 50)], scope: 'all', options: {}, size: [328, 228] },
    { name: 'a 5000 × 1000 region at 4× is clamped to 8192 / 5000 = 1.6384', objects: [rect(0, 0, 4936, 936)], scope: 'all',
      options: { scale: 4 }, size: [8192, Math.ceil(1000 * 1.6384)] },
    { name: 'a selection has margins of 12 and leaves the rest out', objects: [rect(10, 20, 100, 50), rect(500, 500, 10, 10)],
      select: [0], scope: 'selection', options: { scale: 1 }, size: [124, 74] },
    { name: 'two objects make one region around both', objects: [rect(0, 0, 10, 10), rect(190, 90, 10, 10)], scope: 'all',
      options: { scale: 1 }, size: [264, 164] },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      await h.call('mount', doc(...c.objects), undefined, c.select ?? []);
      const out = await h.call('png', c.scope, c.options);
      assert.deepEqual([out.width, out.height], c.size);
    });
  }

  test('nothing to export gives nothing: an empty canvas, or a selection export without a selection', async () => {
    await h.call('mount', doc());
    assert.equal(await h.call('png', 'all', {}), null);
    assert.equal(await h.call('svg', 'all'), null);
    await h.call('mount', doc(rect(0, 0, 10, 10)));
    assert.equal(await h.call('png', 'selection', {}), null);
  });
});

describe('PNG pixels', () => {
  test('a transparent PNG is see-through where nothing is drawn and opaque on the object', async () => {
    await h.call('mount', doc(rect(0, 0, 100, 50)));
    const out = await h.call('png', 'all', { transparent: true }, 'kraft', [[2, 2], [64 + 100, 64 + 50]]);
    assert.equal(out.pixels[0][3], 0);
    assert.deepEqual(out.pixels[1], [0x1f, 0x23, 0x28, 255]);
  });

  test('the 4× PNG shows the paper around the object', async () => {
    await h.call('mount', doc(rect(0, 0, 100, 50)));
    const out = await h.call('png', 'all', { scale: 4 }, 'kraft', [[2, 2], [4 * 82, 4 * 57]]);
    assert.deepEqual([out.width, out.height], [4 * 164, 4 * 114]);
    const [r, g, b, a] = out.pixels[0];
    assert.equal(a, 255);
    // Kraft: a warm light brown with a texture (#e4d5be ± noise).
    assert.ok(Math.abs(r - 0xe4) < 24 && Math.abs(g - 0xd5) < 24 && Math.abs(b - 0xbe) < 24, `paper pixel ${out.pixels[0]}`);
    assert.deepEqual(out.pixels[1], [0x1f, 0x23, 0x28, 255]);
  });

  test('an export leaves the view, the selection and every object as they were', async () => {
    await h.call('mount', doc(rect(0, 0, 10, 10), rect(100, 0, 10, 10), rect(200, 0, 10, 10)), undefined, [0, 2]);
    await h.call('setView', [2, 0, 0, 2, 30, 40]);
    const before = await h.call('state');
    await h.call('png', 'selection', {});
    await h.call('svg', 'selection');
    assert.deepEqual(await h.call('state'), before);
    assert.deepEqual(before.active, [0, 2]);
  });

  test('a selection export takes the selected objects where they are, whatever the view', async () => {
    await h.call('mount', doc(rect(0, 0, 100, 50), rect(300, 300, 10, 10)), undefined, [1]);
    await h.call('setView', [3, 0, 0, 3, -200, 17]);
    const out = await h.call('png', 'selection', { scale: 1, transparent: true }, 'white', [[11, 11], [17, 17], [23, 23]]);
    assert.deepEqual([out.width, out.height], [34, 34]);
    assert.deepEqual(out.pixels.map((p) => p[3]), [0, 255, 0]);
  });
});

describe('SVG', () => {
  test('the view box is the region and the size is rounded up to whole units', async () => {
    await h.call('mount', doc(rect(10.25, 20, 100.5, 50)));
    const svg = await h.call('svg', 'all');
    assert.match(svg, /<svg [^>]*width="165" height="114" viewBox="-21.75 -12 164.5 114"/);
    assert.doesNotMatch(svg, /<rect[^>]*fill="#fcfcfb"/);
  });
});

describe('thumbnail and frame', () => {
  test('a thumbnail is 320 × 200, WebP where the canvas can encode it, and absent for an empty canvas', async () => {
    await h.call('mount', doc(rect(0, 0, 100, 50)));
    const t = await h.call('thumb');
    assert.deepEqual([t.type, t.width, t.height], ['image/webp', 320, 200]);
    await h.call('mount', doc());
    assert.equal(await h.call('thumb'), null);
  });

  test('a frame of a 2560 × 1440 canvas is 1280 × 720 with the paper; a small one keeps its size', async () => {
    await h.call('mount', doc(rect(0, 0, 100, 50)), { width: 2560, height: 1440 });
    const big = await h.call('frame', null, 'blueprint');
    assert.deepEqual([big.width, big.height], [1280, 720]);
    const [r, g, b] = big.corner;
    assert.ok(Math.abs(r - 0x13) < 12 && Math.abs(g - 0x31) < 12 && Math.abs(b - 0x4f) < 12, `paper ${big.corner}`);
    await h.call('mount', doc(rect(0, 0, 100, 50)), { width: 640, height: 480 });
    const small = await h.call('frame', { width: 10, height: 10 });
    assert.deepEqual([small.width, small.height], [640, 480]);
    assert.ok(small.corner[0] > 200 && small.corner[1] < 60, `overlay stretched over the frame ${small.corner}`);
  });
});
