/// <reference types="node" />
// Stroke algorithms without a canvas: thinning, the normal path, the fountain outline, the
// marker's centre line and compositing, the raster size rules and the wet tip's generator.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { BRUSHES, brushForKey } from '../src/tools/brushes';
import { fountainRadii, fountainShape } from '../src/tools/fountain-outline';
import { MarkerPath, compositeMarkerPixel, markerNib } from '../src/tools/marker-path';
import { tipNumbers } from '../src/tools/natural-brushes';
import { normalPath } from '../src/tools/normal-path';
import { RASTER_TOO_LARGE, TEXTURE_TOO_SMALL, canvasPixelRatio, naturalMargin, strokeRaster } from '../src/tools/raster-size';
import { acceptsSample, thinPoints } from '../src/tools/sample';

const line = (n: number, step: number) => Array.from({ length: n }, (_, i) => ({ x: i * step, y: 0 }));

describe('thinning', () => {
  test('points closer than distance / zoom are dropped; first and last are kept', () => {
    const track = line(11, 0.1); // 0, 0.1, … 1.0
    const kept = thinPoints(track, BRUSHES.normal.thinning, 1);
    assert.deepEqual(kept.map((p) => Math.round(p.x * 10)), [0, 4, 8, 10]);
    // At zoom 2 the distance halves in scene units.
    assert.deepEqual(thinPoints(track, 0.38, 2).map((p) => Math.round(p.x * 10)), [0, 2, 4, 6, 8, 10]);
    assert.deepEqual(thinPoints(line(2, 0.01), 0.55, 1).length, 2);
  });

  test('per-brush distances and keys', () => {
    assert.deepEqual(
      Object.fromEntries(Object.entries(BRUSHES).map(([k, v]) => [k, v.thinning])),
      { normal: 0.38, marker: 0.25, pencil: 0.2, watercolor: 0.45, fountain: 0.35, eraser: 0.55 },
    );
    assert.equal(brushForKey('3'), 'pencil');
    assert.equal(brushForKey('6'), null);
  });

  test('recording spacing scales with zoom', () => {
    const samples = [{ x: 0, y: 0 }];
    assert.equal(acceptsSample(samples, { x: 0.3, y: 0 }, 0.4, 1), false);
    assert.equal(acceptsSample(samples, { x: 0.3, y: 0 }, 0.4, 2), true);
    assert.equal(acceptsSample([], { x: 0, y: 0 }, 0.4, 1), true);
  });
});

describe('normal path', () => {
  test('quadratic segments through midpoints, ending on the last point', () => {
    assert.deepEqual(normalPath([{ x: 0, y: 0 }, { x: 10, y: 0 }, { x: 10, y: 10 }]), [
      ['M', 0, 0], ['Q', 0, 0, 5, 0], ['Q', 10, 0, 10, 5], ['L', 10, 10],
    ]);
  });

  test('a stroke whose bounds are under 0.001 both ways is discarded', () => {
    assert.equal(normalPath([{ x: 5, y: 5 }]), null);
    assert.equal(normalPath([{ x: 5, y: 5 }, { x: 5.0005, y: 5.0009 }]), null);
    assert.notEqual(normalPath([{ x: 5, y: 5 }, { x: 5.002, y: 5 }]), null);
  });
});

describe('fountain outline', () => {
  test('a tap or a track under 0.5 long is a dot of radius width × 0.55', () => {
    assert.deepEqual(fountainShape([{ x: 3, y: 4 }], 10), { kind: 'dot', x: 3, y: 4, radius: 5.5 });
    assert.deepEqual(fountainShape([{ x: 3, y: 4 }, { x: 3.2, y: 4.2 }], 4), { kind: 'dot', x: 3, y: 4, radius: 2.2 });
  });

  test('radii follow speed and pressure, then are smoothed both ways', () => {
    // Slow samples (1 unit per 16 ms): c = 1.18 − 0.42/16; no pressure.
    const slow = fountainRadii([{ x: 0, y: 0, time: 0 }, { x: 1, y: 0, time: 16 }], 10);
    const c = 1.18 - 0.42 / 16;
    const r0 = 5 * 1.18;
    const r1 = 0.65 * r0 + 0.35 * 5 * c;
    assert.ok(Math.abs(slow[1]! - r1) < 1e-9);
    assert.ok(Math.abs(slow[0]! - (0.65 * r1 + 0.35 * r0)) < 1e-9);
    // Very fast: c clamps at 0.26; pressure 1 gives (0.28 + 0.96) × 0.72 + 0.28c.
    const fast = fountainRadii([{ x: 0, y: 0, time: 0, pressure: 1 }, { x: 1000, y: 0, time: 1, pressure: 1 }], 10);
    const f1 = 5 * ((1.24 * 0.72) + 0.28 * 0.26);
    const f0 = 5 * ((1.24 * 0.72) + 0.28 * 1.18);
    assert.ok(Math.abs(fast[1]! - (0.65 * f0 + 0.35 * f1)) < 1e-9);
  });

  test('the outline: arc, left side, arc, right side back, closed; coordinates to 0.01', () => {
    const shape = fountainShape([{ x: 0, y: 0 }, { x: 10, y: 0 }, { x: 20, y: 0 }, { x: 30, y: 0 }], 6);
    assert.equal(shape?.kind, 'outline');
    const path = shape.kind === 'outline' ? shape.path : [];
    const ops = path.map((c) => c[0]).join('');
    // 4 samples refine to 6 centre points: first, 3/4 of pair 0, 1/4 and 3/4 of pair 1, 1/4 of pair 2, last.
    assert.equal(ops, 'MA' + 'Q'.repeat(5) + 'LA' + 'Q'.repeat(5) + 'LZ');
    const numbers = path.flat().filter((v): v is number => typeof v === 'number');
    assert.ok(numbers.every((v) => Math.abs(v * 100 - Math.round(v * 100)) < 1e-6));
    // The first right point lies above the start (y < 0) for a stroke going right, the left one below.
    assert.ok((path[0]![2] as number) < 0);
    assert.ok((path[1]![7] as number) > 0);
    assert.deepEqual(path[path.length - 2], ['L', path[0]![1], path[0]![2]]);
  });
});

describe('marker', () => {
  test('pieces are split into at most 12 straight segments, the last reaching the last sample', () => {
    const path = new MarkerPath(20);
    assert.deepEqual(path.add({ x: 0, y: 0 }), []);
    const first = path.add({ x: 100, y: 0 }); // 0 → midpoint 50: 50 / max(3, 5) = 10 segments
    assert.equal(first.length, 10);
    const long = path.add({ x: 1000, y: 0 }); // 50 → 550: capped at 12
    assert.equal(long.length, 12);
    const end = path.finish();
    assert.deepEqual(end.map((s) => s.to), [{ x: 1000, y: 0 }]);
    assert.equal(end[0]!.start, 550);
  });

  test('nib thickness and half-length', () => {
    const nib = markerNib(20, 1);
    assert.ok(Math.abs(nib.thickness - 7.2) < 1e-9 && Math.abs(nib.halfLength - 6.4) < 1e-9);
    assert.equal(nib.angle, -Math.PI / 5);
    assert.equal(markerNib(2, 2).thickness, 4);
  });

  test('compositing: overlaps close along the path do not darken, crossings far along do', () => {
    const state = { alpha: new Float32Array(1), coverage: new Float32Array(1), position: new Float32Array(1).fill(NaN) };
    compositeMarkerPixel(state, 0, 1, 0, 10);
    assert.ok(Math.abs(state.alpha[0]! - 0.32) < 1e-6);
    compositeMarkerPixel(state, 0, 1, 5, 10); // same coverage again, 5 px later
    assert.ok(Math.abs(state.alpha[0]! - 0.32) < 1e-6);
    compositeMarkerPixel(state, 0, 1, 100, 10); // crossing 95 px (> 3 M) later
    assert.ok(Math.abs(state.alpha[0]! - (0.32 + 0.32 * 0.68)) < 1e-6);
    // A weaker layer first, then a stronger one nearby: the stronger replaces it.
    const edge = { alpha: new Float32Array(1), coverage: new Float32Array(1), position: new Float32Array(1).fill(NaN) };
    compositeMarkerPixel(edge, 0, 0.5, 0, 10);
    compositeMarkerPixel(edge, 0, 1, 2, 10);
    assert.ok(Math.abs(edge.alpha[0]! - 0.32) < 1e-6);
  });
});

describe('raster size', () => {
  test('full-canvas pixel ratio: max(0.5, min(2, dpr, 4096 / longest side))', () => {
    const cases: [number, number, number, number][] = [
      [1, 1200, 800, 1], [3, 1200, 800, 2], [2, 4096, 1000, 1], [2, 16000, 100, 0.5],
    ];
    for (const [dpr, w, h, want] of cases) assert.equal(canvasPixelRatio(dpr, w, h), want, `${dpr} ${w}×${h}`);
  });

  test('stroke raster: margin, pixel ratio and the two limits', () => {
    const b = { left: 10, top: 20, right: 110, bottom: 40 };
    const r = strokeRaster(b, 16, 2);
    assert.deepEqual(r, { left: -6, top: 4, width: 264, height: 104, pixelRatio: 2 });
    assert.equal(strokeRaster(b, 16, 0.5).pixelRatio, 1);
    // 6000 units long: 4096 / 6032.
    assert.ok(Math.abs(strokeRaster({ left: 0, top: 0, right: 6000, bottom: 1 }, 16, 2).pixelRatio - 4096 / 6032) < 1e-12);
    assert.throws(() => strokeRaster({ left: 0, top: 0, right: 8200, bottom: 1 }, 16, 1), { message: RASTER_TOO_LARGE });
    assert.throws(() => strokeRaster({ left: 0, top: 0, right: 3000, bottom: 1 }, 16, 1, 1024), { message: TEXTURE_TOO_SMALL });
    assert.equal(naturalMargin('watercolor', 2), 24);
    assert.equal(naturalMargin('watercolor', 10), 60);
    assert.equal(naturalMargin('pencil', 10), 35);
  });

  test('the wet tip generator', () => {
    const u = tipNumbers(5370206);
    let h = 5370206;
    h = Math.imul(h ^ (h >>> 15), h | 1) >>> 0;
    assert.equal(u.next().value, h / 2 ** 32);
    const next = u.next().value;
    assert.ok(next >= 0 && next < 1);
  });
});
