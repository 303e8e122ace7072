// The stroke algorithms of the five brushes and the eraser in headless Chromium: recorded pointer
// tracks finalised into records, and live drawing through a real Fabric canvas.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { openHarness } from './lib/harness.mjs';

// A recorded track: a gentle S curve sampled every 8 ms, as a mouse would give it.
const track = Array.from({ length: 40 }, (_, i) => ({ x: 100 + i * 6, y: 200 + Math.sin(i / 6) * 40, time: i * 8 }));
const straight = Array.from({ length: 30 }, (_, i) => ({ x: 100 + i * 10, y: 150, time: i * 8 }));
// A loop that crosses itself far along the path.
const loop = [
  ...Array.from({ length: 30 }, (_, i) => ({ x: 100 + i * 10, y: 200 })),
  ...Array.from({ length: 15 }, (_, i) => ({ x: 390, y: 200 - (i + 1) * 10 })),
  ...Array.from({ length: 15 }, (_, i) => ({ x: 380 - i * 10, y: 50 })),
  ...Array.from({ length: 30 }, (_, i) => ({ x: 240, y: 60 + i * 10 })),
];

let h;
before(async () => {
  h = await openHarness('web/tests/browser/tools.ts');
});
after(() => h?.close());

const near = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 2);
const keys = (r) => ({ kind: r.sketchloomKind, brush: r.sketchloomBrushKind, colour: r.sketchloomColor, width: r.sketchloomBaseWidth, token: r.sketchloomColorToken });

describe('vector brushes', () => {
  test('normal: a quadratic path with round caps; a single click adds nothing', async () => {
    const { record } = await h.call('finish', 'normal', track);
    assert.equal(record.type, 'Path');
    assert.equal(record.fill, null);
    assert.deepEqual([record.stroke, record.strokeWidth, record.strokeLineCap, record.strokeLineJoin], ['#2050c0', 4, 'round', 'round']);
    assert.deepEqual(keys(record), { kind: 'stroke', brush: 'normal', colour: '#2050c0', width: 4, token: 'ocean' });
    assert.equal(record.path[0][0], 'M');
    assert.ok(record.path.slice(1, -1).every((c) => c[0] === 'Q'));
    assert.equal((await h.call('finish', 'normal', [{ x: 5, y: 5 }])).record, null);
  });

  test('fountain: a filled outline, or a dot of radius width × 0.55 for a tap', async () => {
    const { record } = await h.call('finish', 'fountain', track, { width: 6 });
    assert.equal(record.type, 'Path');
    assert.deepEqual([record.fill, record.strokeWidth], ['#2050c0', 0]);
    assert.equal(record.sketchloomBrushKind, 'fountain');
    const dot = (await h.call('finish', 'fountain', [{ x: 50, y: 60 }], { width: 6 })).record;
    assert.equal(dot.type, 'Circle');
    assert.ok(Math.abs(dot.radius - 3.3) < 1e-9);
    assert.deepEqual([dot.left, dot.top, dot.originX], [50, 60, 'center']);
  });

  test('eraser: destination-out, #171717 at twice the width, no kind and no token', async () => {
    const { record } = await h.call('finish', 'eraser', track, { width: 5 });
    assert.deepEqual([record.type, record.globalCompositeOperation, record.stroke, record.strokeWidth], ['Path', 'destination-out', '#171717', 10]);
    assert.equal(record.sketchloomKind, undefined);
    assert.equal(record.sketchloomColorToken, undefined);
  });
});

describe('marker', () => {
  test('a straight stroke has uniform alpha 0.32; the image sits at its scene top-left, scaled 1/(ratio × zoom)', async () => {
    const { record, pixels } = await h.call('finish', 'marker', straight, { zoom: 2, dpr: 2, width: 4 });
    assert.equal(record.type, 'Image');
    assert.equal(record.src, 'data:image/png;base64,');
    assert.ok(Math.abs(record.scaleX - 1 / 4) < 1e-9); // ratio min(2, dpr 2, 4096/800) = 2, zoom 2
    assert.deepEqual(keys(record), { kind: 'stroke', brush: 'marker', colour: '#2050c0', width: 4, token: 'ocean' });
    assert.equal(pixels.max, 82); // round(0.32 × 255): consecutive stamps never stack
    assert.equal(pixels.commonest, 82);
    assert.ok(near(pixels.rgb, [0x20, 0x50, 0xc0]), `${pixels.rgb}`);
    // Width M = 4 × 3.2 × 2 × 2 = 51.2 raster px; the nib's reach bounds the image around the track.
    const scene = { left: record.left, right: record.left + pixels.width * record.scaleX };
    assert.ok(scene.left < 100 && scene.left > 100 - 51.2 / 4);
    assert.ok(scene.right > 390 && scene.right < 390 + 51.2 / 4);
  });

  test('a stroke that crosses itself far along its path is darker where it crosses', async () => {
    const { pixels } = await h.call('finish', 'marker', loop, { width: 4 });
    assert.equal(pixels.commonest, 82);
    assert.equal(pixels.max, Math.round((0.32 + 0.32 * 0.68) * 255));
  });
});

describe('natural media', () => {
  for (const kind of ['pencil', 'watercolor']) {
    test(`${kind}: an image of the stroke raster with the stroke colour, placed with its margin`, async () => {
      // Probes: on the track's start and end (inked), and 40 units off the track (clear).
      const probes = [[track[0].x, track[0].y], [track[39].x, track[39].y], [track[0].x, track[0].y + 40]];
      const { record, pixels, warnings } = await h.call('finish', kind, track, { dpr: 2, width: 4, probes });
      assert.deepEqual(warnings, []);
      assert.equal(record.type, 'Image');
      assert.equal(record.src, 'data:image/png;base64,');
      assert.deepEqual(keys(record), { kind: 'stroke', brush: kind, colour: '#2050c0', width: 4, token: 'ocean' });
      const margin = kind === 'watercolor' ? 24 : 16;
      const xs = track.map((p) => p.x);
      const ys = track.map((p) => p.y);
      assert.equal(record.left, Math.floor(Math.min(...xs) - margin));
      assert.equal(record.top, Math.floor(Math.min(...ys) - margin));
      assert.equal(record.scaleX, 0.5); // pixel ratio clamp(dpr 2, 1, 2)
      assert.equal(pixels.width, (Math.ceil(Math.max(...xs) + margin) - record.left) * 2);
      assert.ok(pixels.painted > 500, `${pixels.painted} painted pixels`);
      assert.ok(pixels.probes[0] > 0 && pixels.probes[1] > 0 && pixels.probes[2] === 0, `${pixels.probes}`);
      assert.ok(near(pixels.rgb, [0x20, 0x50, 0xc0]), `${pixels.rgb}`);
    });
  }

  test('a stroke renders the same on the shared surface, grown by a large live preview, as on a surface of its own', async () => {
    for (const kind of ['pencil', 'watercolor']) {
      const { sameBox, painted, differing, largest } = await h.call('sharedSurfaceMatches', kind, track);
      assert.ok(sameBox, kind);
      assert.ok(painted > 500, `${kind}: ${painted} painted pixels`);
      // Float rounding moves the odd stamp by a fraction of a pixel on the larger surface, no more.
      assert.ok(differing < painted / 100 && largest <= 32, `${kind}: ${differing} channels of ${painted} pixels differ, by up to ${largest}`);
    }
  });

  test('without WebGL2 the stroke falls back to a vector path in the live colour, with a warning', async () => {
    const cases = [
      ['pencil', 'rgba(32, 80, 192, 0.8)', 3.2, 'round'],
      ['watercolor', 'rgba(32, 80, 192, 0.22)', 7.2, 'round'],
    ];
    for (const [kind, stroke, width, cap] of cases) {
      const { record, warnings } = await h.call('finish', kind, track, { noWebGL: true, width: 4 });
      assert.deepEqual([record.type, record.stroke, record.strokeWidth, record.strokeLineCap], ['Path', stroke, width, cap], kind);
      assert.equal(record.sketchloomBrushKind, kind);
      assert.equal(warnings.length, 1);
    }
  });

  test('a stroke longer than 8192 units falls back with the size message', async () => {
    const long = [{ x: 0, y: 0 }, { x: 9000, y: 0 }];
    const { record, warnings } = await h.call('finish', 'pencil', long);
    assert.equal(record.type, 'Path');
    assert.match(warnings[0], /Natural-media stroke exceeds the supported raster size\./);
  });
});

describe('live drawing on a canvas', () => {
  const drag = async (points) => {
    await h.page.mouse.move(points[0].x, points[0].y);
    await h.page.mouse.down();
    for (const p of points.slice(1)) await h.page.mouse.move(p.x, p.y);
  };

  test('each brush previews on the top layer while drawing and leaves one committed object', async () => {
    const path = [{ x: 50, y: 50 }, { x: 120, y: 90 }, { x: 200, y: 80 }, { x: 260, y: 160 }];
    for (const [kind, type] of [['normal', 'Path'], ['fountain', 'Path'], ['marker', 'Image'], ['pencil', 'Image'], ['watercolor', 'Image']]) {
      await h.call('mount', kind);
      await drag(path);
      assert.equal(await h.call('inkedWithin', 5000), true, `${kind} preview`);
      await h.page.mouse.up();
      const { commits, records } = await h.call('settle');
      assert.equal(commits, 1, kind);
      assert.deepEqual(records.map((r) => [r.type, r.sketchloomBrushKind, r.sketchloomColorToken]), [[type, kind, 'ink']]);
      assert.equal(await h.call('topLayerInked'), false, `${kind} preview cleared`);
    }
  });

  test('pencil and watercolor strokes are cut from their live preview where they were drawn; the PNG follows', async () => {
    const path = [{ x: 60, y: 80 }, { x: 140, y: 120 }, { x: 220, y: 90 }, { x: 300, y: 170 }];
    for (const kind of ['pencil', 'watercolor']) {
      await h.call('mount', kind);
      await drag(path);
      await h.page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      await h.call('releaseTimed', 300, 170);
      // The stroke shows its raster for good; its record holds that raster's PNG, before and after
      // the PNG has been encoded aside.
      const landed = { element: 'CANVAS', src: 'data:image/png;base64,', samePng: true };
      assert.deepEqual(await h.call('lastPicture'), landed, kind);
      const { records } = await h.call('settle');
      assert.equal(records.length, 1);
      assert.ok((await h.call('alphaAt', 140, 120)) > 0, `${kind} ink on the track`);
      assert.equal(await h.call('alphaAt', 140, 300), 0, `${kind} clear off the track`);
      await h.page.evaluate(() => new Promise((done) => setTimeout(done, 300)));
      assert.deepEqual(await h.call('lastPicture'), landed, kind);
    }
  });

  test('a stroke begun while the last is still finishing: both stay on screen, they land in order, one undo step each', async () => {
    await h.call('mount', 'watercolor');
    await h.call('closeGate');
    await drag([{ x: 40, y: 60 }, { x: 120, y: 80 }, { x: 200, y: 60 }]);
    await h.page.mouse.up();
    await h.call('useBrush', 'normal');
    await drag([{ x: 40, y: 300 }, { x: 120, y: 320 }, { x: 200, y: 300 }]);
    const first = { x: 100, y: 55, width: 40, height: 40 };
    assert.equal(await h.call('inkedWithin', 5000, first), true, 'the waiting stroke shows while the next is drawn');
    await h.page.mouse.up();
    await h.page.evaluate(() => new Promise((done) => setTimeout(done, 100)));
    assert.equal(await h.call('count'), 0, 'the vector stroke waits for the one before it');
    assert.equal(await h.call('topLayerInked', first), true, 'both still show');
    assert.equal(await h.call('topLayerInked', { x: 100, y: 295, width: 40, height: 40 }), true);
    await h.call('openGate');
    const { records, commits, snapshots } = await h.call('settle');
    assert.deepEqual(records.map((r) => r.sketchloomBrushKind), ['watercolor', 'normal']);
    assert.equal(commits, 2);
    assert.deepEqual(snapshots, [0, 1], 'the second undo step is taken after the first stroke landed');
    assert.equal(await h.call('topLayerInked'), false);
  });

  test('the eraser removes what lies beneath it', async () => {
    await h.call('mount', 'normal');
    await drag([{ x: 50, y: 100 }, { x: 300, y: 100 }]);
    await h.page.mouse.up();
    await h.call('settle');
    assert.ok((await h.call('alphaAt', 150, 100)) > 200);
    await h.call('useBrush', 'eraser');
    await drag([{ x: 150, y: 60 }, { x: 150, y: 140 }]);
    await h.page.mouse.up();
    const { records } = await h.call('settle');
    assert.deepEqual(records.map((r) => r.globalCompositeOperation), ['source-over', 'destination-out']);
    assert.equal(await h.call('alphaAt', 150, 100), 0);
    assert.ok((await h.call('alphaAt', 250, 100)) > 200);
  });
});
