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

describe('mind-map selection', () => {
  const uuid = (n) => `0000000${n}-0000-4000-8000-000000000000`;
  const topic = (n, parent, left) => ({
    type: 'Group', originX: 'left', originY: 'top', left, top: 0, width: 100, height: 40, sketchloomId: uuid(n), sketchloomKind: 'shape', sketchloomNode: 'rectangle',
    sketchloomMindTopic: { parentId: parent === null ? null : uuid(parent), order: 0 },
    objects: [
      { type: 'Rect', originX: 'center', originY: 'center', left: 0, top: 0, width: 100, height: 40, rx: 12, ry: 12, fill: '#ffffff', strokeWidth: 0 },
      { type: 'Textbox', originX: 'center', originY: 'center', left: 0, top: 0, width: 80, text: `T${n}`, fontSize: 14, splitByGrapheme: true },
    ],
  });
  const branch = (n, from, to, x) => ({
    type: 'Path', path: [['M', x, 20], ['L', x + 100, 20]], fill: '', stroke: '#888888', strokeWidth: 2, sketchloomId: uuid(n), sketchloomKind: 'shape',
    sketchloomConnection: { start: { x, y: 20, nodeId: uuid(from), anchor: 1 }, end: { x: x + 100, y: 20, nodeId: uuid(to), anchor: 3 }, arrow: false, mindBranch: true },
  });
  // Root 1 at x 0, its child 2 at x 200, grandchild 3 at x 400; branches 4 (1→2) and 5 (2→3).
  const map = doc(topic(1, null, 0), topic(2, 1, 200), topic(3, 2, 400), branch(4, 1, 2, 100), branch(5, 2, 3, 300));

  test('a selected topic exports its subtree and the branches in it, not its parent', async () => {
    await h.call('mount', map, undefined, [1]);
    const out = await h.call('png', 'selection', { scale: 1, transparent: true }, 'white', [[12 + 150, 32], [12 + 250, 32]]);
    // Topics 2 and 3 with branch 5: x 200..500, y 0..40, and the margin of 12.
    assert.deepEqual([out.width, out.height], [324, 64]);
    assert.equal(out.pixels[0][3], 255, 'branch 5 is drawn');
    assert.equal(out.pixels[1][3], 255, 'topic 3 is drawn');
  });

  test('selecting the root exports the whole tree', async () => {
    await h.call('mount', map, undefined, [0]);
    const out = await h.call('png', 'selection', { scale: 1 });
    assert.deepEqual([out.width, out.height], [524, 64]);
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

describe('erasers in vector exports', () => {
  const eraser = { type: 'Path', path: [['M', 0, 25], ['L', 100, 25]], fill: null, stroke: '#171717', strokeWidth: 10,
    globalCompositeOperation: 'destination-out', strokeLineCap: 'butt' };
  const later = rect(40, 0, 20, 50, { fill: '#3574d4' });

  test('an eraser takes away what lies below it in the SVG as on the canvas, not what comes later', async () => {
    await h.call('mount', doc(rect(0, 0, 100, 50), eraser, later));
    // Region origin (-32, -32): probes at scene (10, 25) erased, (10, 5) kept, (50, 25) drawn after the eraser.
    const probe = [[42, 57], [42, 37], [82, 57]];
    const fromPng = (await h.call('png', 'all', { scale: 1, transparent: true }, 'white', probe)).pixels;
    const fromSvg = await h.call('drawSvg', await h.call('svg', 'all'), probe);
    for (const pixels of [fromPng, fromSvg]) {
      assert.equal(pixels[0][3], 0);
      assert.deepEqual(pixels[1], [0x1f, 0x23, 0x28, 255]);
      assert.deepEqual(pixels[2], [0x35, 0x74, 0xd4, 255]);
    }
    const [paperShows] = await h.call('drawSvg', await h.call('pdfSvg', 'all', 'white'), probe);
    assert.deepEqual(paperShows, [255, 255, 255, 255]);
  });
});

describe('PDF source and downloads', () => {
  test('the PDF source is the SVG with the paper underneath: base colour and pattern as vectors', async () => {
    await h.call('mount', doc(rect(0, 0, 100, 50)));
    for (const [paper, base] of [['grid', '#fcfcfb'], ['notebook', '#fffaf0'], ['slate', '#1c2023']]) {
      const svg = await h.call('pdfSvg', 'all', paper);
      const paperAt = svg.indexOf('<g id="paper">');
      assert.ok(paperAt > svg.indexOf('</defs>') && paperAt < svg.indexOf('rgb(31,35,40)'), `${paper}: paper under the object`);
      assert.match(svg, new RegExp(`<rect x="-32" y="-32" width="164" height="114" fill="${base}"/>`));
      assert.match(svg, /viewBox="-32 -32 164 114"/);
    }
    assert.match(await h.call('pdfSvg', 'all', 'slate'), /<image [^>]*href="data:image\/png;base64,/);
    assert.doesNotMatch(await h.call('pdfSvg', 'all', 'grid'), /<image/);
    const [paper, object] = await h.call('drawSvg', await h.call('pdfSvg', 'all', 'kraft'), [[2, 2], [40, 40]]);
    assert.ok(Math.abs(paper[0] - 0xe4) < 24 && paper[3] === 255, `kraft paper ${paper}`);
    assert.deepEqual(object, [0x1f, 0x23, 0x28, 255]);
  });

  test('a download is named after the UTC minute', async () => {
    assert.equal(await h.call('downloadName', '2026-03-04T05:06:59.999Z'), 'sketchloom-202603040506.png');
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
