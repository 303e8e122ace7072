// The scene canvas in headless Chromium: panning and zooming from tiles shows what a fresh drawing
// of the same view shows, changes appear while only the tiles they touch are redrawn, the tiles'
// memory stays bounded, and hit-testing through the spatial index finds the same object as a full
// search.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import { openHarness } from './lib/harness.mjs';

let h;
before(async () => {
  h = await openHarness('web/tests/browser/scene-canvas.ts');
});
after(() => h?.close());
beforeEach(() => h.call('mount'));

describe('panning and zooming from tiles', () => {
  const cases = [
    ['at zoom 1, across several tiles', 1, 90, 10, 4, [0, 0]],
    ['at zoom 2.5 with a diagonal pan', 2.5, 30, 7, 5, [-500, -300]],
    ['zoomed out to the whole drawing', 0.1, 60, 3, -2, [20, 20]],
    ['at a zoom and start between device pixels', 0.73, 40, 6, 3, [-101.3, -57.7]],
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

test('a change shows at once and redraws only the tiles it touches; one that leaves no trace redraws the view', async () => {
  const results = await h.call('changeInView');
  for (const { change, differing } of results) assert.ok(differing < 1000, `${change}: ${differing} pixels differ`);
  const everything = results.find((r) => r.change.includes('without a trace')).rendered;
  for (const { change, rendered } of results.filter((r) => r !== results.at(-1))) {
    assert.ok(rendered * 2 < everything, `${change}: ${rendered} objects drawn against ${everything} for the whole view`);
  }
});

test('a canvas filled anew is drawn onto the screen once; while its tiles fill, that picture stands in', async () => {
  const frames = await h.call('refillWithoutTime', 5, 3);
  frames.forEach(({ differing }, i) => assert.ok(differing < 1000, `frame ${i}: ${differing} pixels differ`));
  assert.ok(frames[0].direct > 20, `${frames[0].direct} objects drawn in the first frame`);
  assert.deepEqual(frames.slice(1, 3).map((f) => f.direct), [0, 0]);
  // A pan uncovers what the picture does not hold: the view is drawn again, and stands in after that.
  assert.ok(frames[3].direct > 20);
  assert.equal(frames[4].direct, 0);
});

test('the content box a fit uses is the union of the bounding boxes, shadows left out, through moves and removals', async () => {
  for (const { kept, measured } of await h.call('contentBoxes')) assert.deepEqual(kept, measured);
});

test('a long pan keeps a bounded number of tiles', async () => {
  const kept = await h.call('panFar');
  assert.ok(kept > 0 && kept <= 384, `${kept} tiles kept`);
});

test('texts split into the same characters as Unicode segmentation gives', async () => {
  const texts = ['next step', 'why? ~{}|', '', 'e\u0301te\u0301', 'na\u00efve', '👍🏽 ok', '🇩🇪', 'a\r\nb', '\t tab', 'क्षि'];
  for (const { split, expected } of await h.call('graphemes', texts)) assert.deepEqual(split, expected);
});

test('paths of every command land exactly where the library puts them', async () => {
  for (const { path, ours, library } of await h.call('pathBoxes', 400)) {
    assert.deepEqual(ours.map(String), library.map(String), path);
    assert.deepEqual(ours.map((v) => Object.is(v, -0)), library.map((v) => Object.is(v, -0)), `${path}: the sign of zero`);
  }
});

test('hit-testing through the index finds the topmost object under the pointer', async () => {
  const points = [[160, 20], [1210, 1340], [2905, 2990], [75, 75], [1500, 2000]];
  for (const [x, y] of points) {
    const expected = await h.call('indexOfObjectAt', x, y);
    assert.equal(await h.call('targetAt', [0.5, 0, 0, 0.5, -x / 2 + 100, -y / 2 + 100], x, y), expected, `at ${x}, ${y}`);
  }
});
