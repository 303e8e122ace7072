/// <reference types="node" />
// The scene's spatial index and the kept file text, without a canvas.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { SavedText } from '../src/engine/saved-text';
import { type Box, SceneIndex } from '../src/engine/scene-index';

const box = (left: number, top: number, right: number, bottom: number): Box => ({ left, top, right, bottom });
const sortedQuery = (index: SceneIndex<string>, b: Box) => [...index.query(b)].sort();

test('the index finds exactly the items meeting a box, across cells and after moves', () => {
  const index = new SceneIndex<string>();
  index.set('a', box(0, 0, 10, 10));
  index.set('b', box(500, 500, 530, 530)); // straddles four cells
  index.set('c', box(-2000, -2000, -1990, -1990));
  index.set('huge', box(-1e6, -1e6, 1e6, 1e6)); // too many cells: kept aside, always returned
  const cases: Array<[Box, string[]]> = [
    [box(0, 0, 1280, 800), ['a', 'b', 'huge']],
    [box(10, 10, 20, 20), ['a', 'huge']], // touching edges count
    [box(11, 11, 499, 499), ['huge']],
    [box(-2100, -2100, -1995, -1995), ['c', 'huge']],
    [box(-1e9, -1e9, 1e9, 1e9), ['a', 'b', 'c', 'huge']], // larger than the grid: walks the items
  ];
  for (const [query, expected] of cases) assert.deepEqual(sortedQuery(index, query), expected, JSON.stringify(query));

  index.set('a', box(2000, 2000, 2010, 2010));
  assert.deepEqual(sortedQuery(index, box(0, 0, 100, 100)), ['huge']);
  assert.deepEqual(sortedQuery(index, box(1990, 1990, 2000, 2000)), ['a', 'huge']);
  index.delete('huge');
  index.delete('b');
  assert.deepEqual(sortedQuery(index, box(0, 0, 1280, 800)), []);
  assert.equal(index.size, 2);
});

test('the index keeps the union of its boxes and forgets it when an item changes', () => {
  const index = new SceneIndex<string>();
  assert.equal(index.bounds(), null);
  index.set('a', box(0, 0, 10, 10));
  index.set('b', box(-5, 20, 3, 40));
  assert.deepEqual(index.bounds(), box(-5, 0, 10, 40));
  index.set('b', box(100, 100, 200, 300));
  assert.deepEqual(index.bounds(), box(0, 0, 200, 300));
  index.set('odd', box(NaN, 0, 1, 1)); // not finite: kept aside, no part of the union
  assert.deepEqual(index.bounds(), box(0, 0, 200, 300));
  assert.ok(index.query(box(0, 0, 1, 1)).has('odd'));
  index.clear();
  assert.equal(index.bounds(), null);
});

test('the file text equals the serialised envelope and reuses the canvas part while the version holds', async () => {
  const saved = new SavedText();
  let serialised = 0;
  const canvas = () => {
    serialised++;
    return { version: '7.4.0', objects: [{ type: 'IText', text: 'say "hi"\n\u2028 ünï' }] };
  };
  const rest = { version: 4 as const, viewport: { zoom: 1.5, x: -3, y: 7 }, background: 'paper', updatedAt: 42 };
  const first = saved.document(1, canvas, rest, 'id-1');
  assert.equal(first.text, JSON.stringify({ version: 4, json: canvas(), viewport: rest.viewport, background: 'paper', updatedAt: 42, documentId: 'id-1' }));
  serialised = 0;

  const panned = saved.document(1, canvas, { ...rest, viewport: { zoom: 1.5, x: 90, y: 7 }, updatedAt: 43 }, 'id-1');
  assert.equal(serialised, 0, 'a view change does not serialise the objects again');
  assert.deepEqual(JSON.parse(panned.text).viewport, { zoom: 1.5, x: 90, y: 7 });
  assert.equal(JSON.parse(panned.text).updatedAt, 43);
  assert.equal(await panned.bytes().text(), panned.text, 'the bytes a save sends are the text as UTF-8');

  saved.document(2, canvas, rest, 'id-1');
  assert.equal(serialised, 1, 'a new version serialises again');
  const bare = saved.document(2, canvas, { version: 4, background: 'grid', updatedAt: 1 });
  assert.equal(bare.text, JSON.stringify({ version: 4, json: canvas(), background: 'grid', updatedAt: 1 }));
});
