// The document model and the palette against the real Fabric.js in headless Chromium.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { openHarness } from './lib/harness.mjs';

const everyRecord = JSON.parse(readFileSync(new URL('./fixtures/every-record.json', import.meta.url), 'utf8'));
const PNG = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==';
const id = (n) => `${String(n).padStart(8, '0')}-0000-4000-8000-000000000000`;
const rect = (extra = {}) => ({ type: 'Rect', originX: 'left', originY: 'top', left: 1, top: 2, width: 3, height: 4, fill: '#000', strokeWidth: 1, ...extra });
const v4 = (objects, extra = {}) => ({ version: 4, json: { version: '7.4.0', objects }, ...extra });
const customKeys = (record) => Object.fromEntries(Object.entries(record).filter(([k]) => k.startsWith('sketchloom')));

let h;
before(async () => {
  h = await openHarness('web/tests/browser/model.ts', {
    routes: { '/never': () => {} }, // accepts the request and never answers
  });
});
after(() => h?.close());

describe('round trip', () => {
  test('every record shape survives load, snapshot and load again', async () => {
    const { first, saved, again, resaved } = await h.call('roundTrip', everyRecord);
    assert.deepEqual(first, { partial: false, skipped: 0 });
    assert.deepEqual(again, { partial: false, skipped: 0 });
    assert.deepEqual(Object.keys(saved).sort(), ['background', 'json', 'updatedAt', 'version', 'viewport']);
    assert.equal(saved.version, 4);
    assert.equal(saved.background, 'linen');
    assert.deepEqual(saved.json.objects, resaved.json.objects);
    const fixture = everyRecord.json.objects;
    assert.deepEqual(saved.json.objects.map((r) => r.type), fixture.map((r) => r.type));
    saved.json.objects.forEach((record, i) => assert.deepEqual(customKeys(record), customKeys(fixture[i]), `record ${i}`));
    const node = saved.json.objects[11];
    assert.deepEqual(node.objects.map(customKeys), fixture[11].objects.map(customKeys));
    assert.equal(saved.json.objects[3].filters[0].type, 'BlendColor');
    assert.equal(saved.json.objects[15].objects[1].fill.type, 'linear');
  });

  test('duplicate ids: the first keeps its id, the second gets a new one', async () => {
    const { saved } = await h.call('roundTrip', v4([rect({ sketchloomId: id(1) }), rect({ sketchloomId: id(1) }), rect()]));
    const ids = saved.json.objects.map((r) => r.sketchloomId);
    assert.equal(ids[0], id(1));
    assert.equal(new Set(ids).size, 3);
    assert.ok(ids.every((i) => /^[a-f0-9]{8}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{12}$/.test(i)));
  });

  test('objects of a moved multi-object selection are written where they are', async () => {
    const { records, selected } = await h.call('selectionSnapshot');
    assert.equal(selected, true);
    assert.deepEqual(records.map((r) => [r.left, r.top]), [[15, 17], [105, 57]]);
    assert.deepEqual(records.map((r) => r.ids), ['string', 'string']);
  });
});

describe('load', () => {
  test('whole-document errors', async () => {
    const cases = [
      [{ version: 5, json: { objects: [] } }, 'Unsupported document version'],
      [{ version: 2, strokes: [] }, 'Unsupported document version'],
      [{ version: 4, json: '[' }, 'Invalid canvas JSON'],
      [v4(Array.from({ length: 10001 }, () => rect())), 'Document too large'],
    ];
    for (const [document, error] of cases) assert.deepEqual(await h.call('load', document), { error });
  });

  test('10000 objects load', async () => {
    const result = await h.call('load', v4(Array.from({ length: 10000 }, () => rect())));
    assert.deepEqual([result.records.length, result.partial], [10000, false]);
  });

  test('records without anything to load first build at once exactly as the library builds them', async () => {
    const plain = [
      rect({ rx: 4, ry: 2, shadow: { color: '#0008', blur: 4, offsetX: 1, offsetY: 2 }, strokeDashArray: [12, 8] }),
      { ...rect(), type: 'Triangle' },
      { ...rect(), type: 'Polyline', points: [{ x: 0, y: 0 }, { x: 5, y: 9 }, { x: 12, y: 3 }] },
      { ...rect(), type: 'Line', x1: 1, y1: 2, x2: 30, y2: 40, stroke: '#111' },
      { ...rect(), type: 'Text', text: 'two\nlines', fontSize: 20 },
      { ...rect(), type: 'IText', text: 'styled', styles: [{ start: 0, end: 3, style: { fill: '#f00', fontWeight: 'bold' } }] },
    ];
    const needsLoading = [
      rect({ fill: { type: 'linear', coords: { x1: 0, y1: 0, x2: 3, y2: 0 }, colorStops: [{ offset: 0, color: '#000' }, { offset: 1, color: '#fff' }] } }),
      rect({ clipPath: rect() }),
      { ...rect(), type: 'IText', text: 'on a path', path: { type: 'Path', path: [['M', 0, 0], ['L', 50, 0]] } },
    ];
    const results = await h.call('buildBothWays', [...everyRecord.json.objects, ...plain, ...needsLoading]);
    const atOnce = new Set(['Path', 'Circle', 'Rect', 'Ellipse', 'Polygon', 'IText', 'Textbox', 'Triangle', 'Polyline', 'Line', 'Text']);
    results.forEach(({ type, now, library, untouched }, i) => {
      assert.ok(untouched, `record ${i} (${type}) is left as it was`);
      if (i >= results.length - needsLoading.length || !atOnce.has(type)) return assert.equal(now, null, `record ${i} (${type}) goes the library's way`);
      assert.deepEqual(now, library, `record ${i} (${type})`);
    });
  });

  test('an owned document loads as a given one does, and only a given one is left as it was', async () => {
    const text = JSON.stringify({ ...everyRecord, json: { ...everyRecord.json, objects: [...everyRecord.json.objects, rect({ left: '12.5' })] } });
    const { given, owned } = await h.call('loadOwned', text);
    assert.deepEqual(owned.records, given.records);
    assert.deepEqual([given.partial, owned.partial], [true, true]);
    assert.ok(given.untouched, 'a given document is copied before it is repaired');
    assert.ok(!owned.untouched, 'an owned document is repaired where it lies');
  });

  test('a version 4 json string loads like the object', async () => {
    const objects = [rect({ sketchloomId: id(1) }), { ...rect(), type: 'IText', text: 'hi' }];
    assert.deepEqual(await h.call('load', { version: 4, json: JSON.stringify({ objects }) }), await h.call('load', v4(objects)));
  });

  test('repaired records stay, broken records go', async () => {
    const text = JSON.stringify(v4([
      rect({ left: '12.5' }),
      rect({ left: 'twelve' }),
      { type: 'Rect', width: 5, proto: { polluted: true } },
      { type: 'NoSuchShape' },
      { left: 1 },
      rect({ sketchloomId: id(9) }),
    ])).replace('"proto"', '"__proto__"');
    const result = await h.call('load', text);
    assert.deepEqual([result.records.length, result.skipped, result.partial], [2, 4, true]);
    assert.equal(result.records[0].left, 12.5);
    assert.equal(result.records[1].sketchloomId, id(9));
  });

  test('a node whose label is not a Textbox loads as a plain group', async () => {
    const group = {
      type: 'Group', sketchloomNode: 'rectangle', sketchloomMindTopic: { parentId: null, order: 0 },
      objects: [rect(), { type: 'IText', text: 'A', left: 0, top: 0 }],
    };
    const result = await h.call('load', v4([group]));
    assert.equal(result.partial, true);
    assert.equal(result.records[0].type, 'Group');
    assert.equal(result.records[0].objects.length, 2);
    assert.deepEqual(customKeys(result.records[0]), {});
  });

  test('an end point with anchor 4 keeps only its coordinates', async () => {
    const connector = {
      type: 'Path', path: [['M', 0, 0], ['L', 10, 0]],
      sketchloomConnection: { start: { x: 0, y: 0, nodeId: id(1), anchor: 4 }, end: { x: 10, y: 0 }, arrow: true },
    };
    const result = await h.call('load', v4([connector]));
    assert.equal(result.partial, true);
    assert.deepEqual(result.records[0].sketchloomConnection, { start: { x: 0, y: 0 }, end: { x: 10, y: 0 }, arrow: true });
  });

  test('a child that cannot be built is left out and the group stays', async () => {
    const result = await h.call('load', v4([{ type: 'Group', objects: [rect(), { type: 'NoSuchShape' }], sketchloomId: id(3) }]));
    assert.deepEqual([result.records.length, result.records[0].objects.length, result.skipped, result.partial], [1, 1, 0, true]);
  });

  test('paper, view and extras', async () => {
    const result = await h.call('load', v4([], {
      background: 'lined', viewport: { zoom: 100, x: 3, y: 4 },
    }));
    assert.deepEqual([result.background, result.partial, result.viewport], ['paper', false, { zoom: 100, x: 3, y: 4 }]);
    const tooSmall = await h.call('load', v4([], { background: 'velvet', viewport: { zoom: 0.005, x: 0, y: 0 } }));
    assert.deepEqual([tooSmall.background, tooSmall.partial, tooSmall.viewport], ['paper', true, null]);
    const extras = await h.call('load', { version: 3, json: { objects: [], background: 'red', overlayImage: rect() } });
    assert.deepEqual([extras.extras, extras.partial], [['backgroundColor', 'overlayImage'], false]);
    const badExtras = await h.call('load', { version: 4, json: { objects: [], clipPath: { type: 'Nope' } } });
    assert.deepEqual([badExtras.extras, badExtras.partial], [[], true]);
  });

  test('an image that never decodes is dropped when the time limit expires', async () => {
    const result = await h.call('load', v4([
      { type: 'Image', src: `${h.origin}/never`, left: 0, top: 0 },
      rect(),
    ]), 400);
    assert.deepEqual([result.records.length, result.records[0].type, result.skipped, result.partial], [1, 'Rect', 1, true]);
  });
});

describe('legacy documents', () => {
  test('a version 1 stroke without pressure', async () => {
    const result = await h.call('load', { version: 1, strokes: [{ id: id(4), points: [{ x: 0, y: 0 }, { x: 10, y: 20 }], width: 4, color: '#112233' }] });
    assert.deepEqual([result.migrated, result.partial, result.background], [true, false, 'white']);
    const [stroke] = result.records;
    assert.deepEqual([stroke.type, stroke.strokeWidth, stroke.sketchloomBaseWidth, stroke.stroke, stroke.sketchloomId], ['Path', 4, 4, '#112233', id(4)]);
    assert.deepEqual(stroke.path.at(-1), ['L', 10, 20]);
  });

  test('version 2 shapes and images', async () => {
    const result = await h.call('load', {
      version: 2, background: 'cross',
      items: [
        { id: 'not-a-uuid', kind: 'shape', shape: 'star', start: { x: 0, y: 0 }, end: { x: 100, y: 50 }, width: 2, color: '#f00' },
        { kind: 'image', src: PNG, x: 5, y: 6, width: 50, height: 40 },
        { kind: 'shape', shape: 'blob', start: { x: 0, y: 0 }, end: { x: 1, y: 1 }, width: 1 },
      ],
    });
    assert.deepEqual([result.background, result.skipped, result.partial, result.migrated], ['engineering', 1, true, true]);
    const [star, image] = result.records;
    assert.deepEqual([star.type, star.points.length, star.sketchloomKind], ['Polygon', 10, 'shape']);
    assert.deepEqual([image.type, image.left, image.top, image.scaleX, image.scaleY, image.sketchloomKind], ['Image', 5, 6, 50, 40, 'image']);
  });
});

describe('palette on live objects and papers', () => {
  test('re-colouring live objects for slate, magnets untouched', async () => {
    const { changed, objects } = await h.call('recolourLoaded', everyRecord, { appearance: 'light', paper: 'slate' });
    assert.equal(objects[0].stroke, '#f1efe9');
    assert.deepEqual(objects[3].tints, ['tint:#f0b36e']);
    assert.equal(objects[9].fill, '#f1efe9');
    assert.equal(changed[15], false);
    assert.equal(objects[4].stroke, '#171717');
  });

  const rgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).concat(255);

  test('grid lines at scale 2 with left 10 start at pixel 28', async () => {
    const [line, before, next] = await h.call('paint', { appearance: 'light', paper: 'grid' }, [120, 60], [10, 0, 2], [[28, 5], [27, 5], [29, 5]]);
    assert.deepEqual([line, before, next], [rgb('#e0e4ea'), rgb('#fcfcfb'), rgb('#fcfcfb')]);
  });

  test('textures repeat every 160 pixels from the raster origin', async () => {
    const [a, b, c, d] = await h.call('paint', { appearance: 'light', paper: 'linen' }, [330, 330], [-7, 3, 3], [[0, 1], [160, 1], [320, 161], [1, 1]]);
    assert.deepEqual(b, a);
    assert.deepEqual(c, a);
    assert.notDeepEqual(d, a);
  });

  test('pattern papers follow the scene and unknown papers paint the default base', async () => {
    const [rule, blank] = await h.call('paint', { appearance: 'light', paper: 'notebook' }, [100, 200], [3, 0, 4], [[50, 93], [50, 50]]);
    assert.deepEqual([rule, blank], [rgb('#c2d3df'), rgb('#fffaf0')]);
    const [shifted] = await h.call('paint', { appearance: 'light', paper: 'notebook' }, [100, 200], [0, 1, 4], [[50, 89]]);
    assert.deepEqual(shifted, rgb('#c2d3df'));
    const [unknown] = await h.call('paint', { appearance: 'dark', paper: 'velvet' }, [10, 10], [0, 0, 1], [[5, 5]]);
    assert.deepEqual(unknown, rgb('#121214'));
  });

  test('appearance and chrome theme switches', async () => {
    assert.deepEqual(await h.call('themes', 'dark', 'light'),
      { applied: ['dark', 'light'], attributes: ['dark', 'light'], stored: ['dark', 'light'] });
    assert.deepEqual(await h.call('themes', 'sepia', undefined),
      { applied: ['light', 'dark'], attributes: ['light', 'dark'], stored: ['light', 'dark'] });
  });
});
