// The scene canvas in headless Chromium: panning from the cached picture shows what a fresh
// drawing of the same view shows, objects moved meanwhile appear, and hit-testing through the
// spatial index finds the same object as a full search.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import { openHarness } from './lib/harness.mjs';

let h;
before(async () => {
  h = await openHarness('web/tests/browser/scene-canvas.ts');
});
after(() => h?.close());
beforeEach(() => h.call('mount'));

describe('panning from the cached picture', () => {
  const cases = [
    ['at zoom 1, past the picture\'s margin', 1, 90, 10, 4, [0, 0]],
    ['at zoom 2.5 with a diagonal pan', 2.5, 30, 7, 5, [-500, -300]],
    ['zoomed out so that the whole drawing is one picture', 0.1, 60, 3, -2, [20, 20]],
  ];
  for (const [name, zoom, steps, dx, dy, from] of cases) {
    test(name, async () => {
      const views = await h.call('pan', zoom, steps, dx, dy, from);
      const { differing, painted } = await h.call('panAndCompare', views);
      assert.ok(painted > 10000, 'the view shows objects');
      // The canvas may antialias an edge a shade differently on the two surfaces; a missing or
      // misplaced object differs in thousands of pixels (the smallest here covers 5,400).
      assert.ok(differing < 1000, `${differing} pixels differ`);
    });
  }

  test('an object moved into the view while panning is drawn', async () => {
    assert.ok((await h.call('moveIntoView')).differing < 1000);
  });
});

test('hit-testing through the index finds the topmost object under the pointer', async () => {
  const points = [[160, 20], [1210, 1340], [2905, 2990], [75, 75], [1500, 2000]];
  for (const [x, y] of points) {
    const expected = await h.call('indexOfObjectAt', x, y);
    assert.equal(await h.call('targetAt', [0.5, 0, 0, 0.5, -x / 2 + 100, -y / 2 + 100], x, y), expected, `at ${x}, ${y}`);
  }
});
