/// <reference types="node" />
// View arithmetic, shapes' drag boxes, image sizes, magnet scale and tool keys without a canvas.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { IMAGE_TOO_LARGE, checkImageSize, insertionScale } from '../src/tools/image-size';
import { MAGNET_PRESETS, dragPreviewSize, magnetPreset, magnetScale } from '../src/tools/magnet-presets';
import { dragBox, keepsShape } from '../src/tools/shape-box';
import { toolForKey } from '../src/tools/tool-keys';
import { type View, fitView, rulerUnit, wheelAction, zoomAt, zoomLabel } from '../src/tools/view-math';

const near = (a: number, b: number, eps = 1e-9) => assert.ok(Math.abs(a - b) < eps, `${a} ≉ ${b}`);

describe('zoom', () => {
  test('zooming about a point keeps that point still and clamps to 0.1..8', () => {
    const view: View = [1, 0, 0, 1, 10, 20];
    const next = zoomAt(view, 110, 220, 2);
    assert.deepEqual(next, [2, 0, 0, 2, -90, -180]);
    // The scene point under (110, 220) stays there: (110 − 10) / 1 = 100 → 100 × 2 − 90 = 110.
    let v: View = [1, 0, 0, 1, 0, 0];
    for (let i = 0; i < 30; i++) v = zoomAt(v, 0, 0, 1.2);
    assert.equal(v[0], 8);
    assert.equal(zoomLabel(v[0]), '800%');
    for (let i = 0; i < 40; i++) v = zoomAt(v, 0, 0, 1 / 1.2);
    assert.equal(v[0], 0.1);
  });

  test('the wheel: Control zooms by 0.999^deltaY at the pointer; otherwise it pans per delta mode', () => {
    const zoom = wheelAction({ ctrlKey: true, deltaX: 0, deltaY: 100, deltaMode: 0, x: 5, y: 6 }, 500);
    assert.ok('zoom' in zoom);
    near(zoom.zoom, 0.999 ** 100);
    assert.ok(Math.abs(zoom.zoom - 0.905) < 0.001);
    assert.deepEqual(wheelAction({ ctrlKey: false, deltaX: 3, deltaY: -2, deltaMode: 0, x: 0, y: 0 }, 500), { panX: -3, panY: 2 });
    assert.deepEqual(wheelAction({ ctrlKey: false, deltaX: 0, deltaY: 3, deltaMode: 1, x: 0, y: 0 }, 500), { panX: -0, panY: -48 });
    assert.deepEqual(wheelAction({ ctrlKey: false, deltaX: 0, deltaY: 1, deltaMode: 2, x: 0, y: 0 }, 500), { panX: -0, panY: -500 });
  });

  test('fit: padding min(205, 0.28 × shorter side), zoom clamped to 0.1..4, content centred', () => {
    const v = fitView({ left: 100, top: 100, width: 400, height: 200 }, 1000, 800);
    const p = 205;
    near(v[0], Math.min((1000 - p) / 400, (800 - p) / 200));
    near(v[4] + 300 * v[0], 500);
    near(v[5] + 200 * v[0], 400);
    assert.equal(fitView({ left: 0, top: 0, width: 0, height: 0 }, 1000, 800)[0], 4);
    assert.equal(fitView({ left: 0, top: 0, width: 1e6, height: 10 }, 1000, 800)[0], 0.1);
    assert.deepEqual(fitView(null, 1000, 800), [1, 0, 0, 1, 0, 0]);
    near(fitView({ left: 0, top: 0, width: 100, height: 100 }, 300, 400)[0], (300 - 84) / 100);
  });

  test('ruler units: major ticks every 100 units at zoom 1', () => {
    const cases: [number, number][] = [[1, 20], [2, 10], [0.5, 40], [8, 2], [0.1, 200]];
    for (const [zoom, unit] of cases) near(rulerUnit(zoom), unit);
  });
});

describe('shapes', () => {
  test('drag boxes, squares towards the pointer and the 3-unit minimum', () => {
    assert.deepEqual(dragBox({ x: 10, y: 10 }, { x: 50, y: 20 }, false), { left: 10, top: 10, width: 40, height: 10 });
    assert.deepEqual(dragBox({ x: 10, y: 10 }, { x: 50, y: 20 }, true), { left: 10, top: 10, width: 40, height: 40 });
    assert.deepEqual(dragBox({ x: 10, y: 10 }, { x: -30, y: 5 }, true), { left: -30, top: -30, width: 40, height: 40 });
    assert.equal(keepsShape(dragBox({ x: 0, y: 0 }, { x: 2, y: 2 }, false)), false);
    assert.equal(keepsShape(dragBox({ x: 0, y: 0 }, { x: 3, y: 0 }, false)), true);
  });
});

describe('images', () => {
  test('size limits and the insertion scale', () => {
    checkImageSize(16384, 3906);
    for (const [w, h] of [[20000, 100], [16384, 3907], [0, 10], [10.5, 10]]) {
      assert.throws(() => checkImageSize(w!, h!), { message: IMAGE_TOO_LARGE }, `${w}×${h}`);
    }
    near(insertionScale(10000, 3000), 0.042);
    assert.equal(insertionScale(300, 200), 1);
  });
});

describe('magnets', () => {
  test('ten presets, unknown ids fall back to the circle, scale and drag preview size', () => {
    assert.equal(MAGNET_PRESETS.length, 10);
    assert.equal(magnetPreset('nope').id, 'circle');
    assert.equal(magnetScale(true, 2), 1);
    assert.equal(magnetScale(false, 2), 0.5);
    assert.equal(magnetScale(false, 0.01), 20);
    assert.deepEqual(dragPreviewSize(magnetPreset('capsule'), true, 3), { width: 132, height: 66 });
    assert.deepEqual(dragPreviewSize(magnetPreset('capsule'), false, 3), { width: 60, height: 30 });
  });
});

describe('tool keys', () => {
  test('letters pick tools; with Shift the flowchart nodes', () => {
    const cases: [string, boolean, string | null][] = [
      ['v', false, 'select'], ['H', false, 'pan'], ['p', false, 'pen'], ['e', false, 'eraser'], ['r', false, 'rectangle'],
      ['o', false, 'ellipse'], ['t', false, 'text'], ['R', true, 'flow-rectangle'], ['D', true, 'flow-diamond'], ['x', false, null],
    ];
    for (const [key, shift, tool] of cases) assert.equal(toolForKey(key, shift), tool, key);
  });
});
