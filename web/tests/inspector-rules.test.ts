/// <reference types="node" />
// Widening a freehand outline stroke around its centre line.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { outlineWidth, widenOutline } from '../src/inspector/outline-width';

test('opposite points move apart about their midpoints by new width / old width', () => {
  // A horizontal band 4 units wide around y = 10, outline walked along the top and back along the bottom.
  const band = [{ x: 0, y: 8 }, { x: 10, y: 8 }, { x: 20, y: 8 }, { x: 20, y: 12 }, { x: 10, y: 12 }, { x: 0, y: 12 }];
  assert.equal(outlineWidth(band), 4);
  const wide = widenOutline(band, 10, 4);
  assert.deepEqual(wide.map((p) => p.y), [5, 5, 5, 15, 15, 15]);
  assert.deepEqual(wide.map((p) => p.x), [0, 10, 20, 20, 10, 0]);
});

test('an odd middle point stays; fewer than four points or no old width leave the outline as it is', () => {
  const odd = [{ x: 0, y: 0 }, { x: 2, y: 0 }, { x: 5, y: 5 }, { x: 2, y: 4 }, { x: 0, y: 4 }];
  assert.deepEqual(widenOutline(odd, 8, 4)[2], { x: 5, y: 5 });
  const three = [{ x: 0, y: 0 }, { x: 1, y: 0 }, { x: 0, y: 1 }];
  assert.deepEqual(widenOutline(three, 8, 4), three);
  assert.deepEqual(widenOutline(odd, 8, 0), odd);
});
