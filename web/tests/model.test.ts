/// <reference types="node" />
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import {
  MAX_DEPTH, guardComplexity, isValidId, migrateItem, normaliseIdentities, prepareRecord, readEnvelope,
  repairRecord, stripIdentities, type ObjectRecord,
} from '../src/model';

const v4 = (objects: unknown[], extra: Record<string, unknown> = {}) => ({ version: 4, json: { objects }, ...extra });
const rect = (extra: Record<string, unknown> = {}) => ({ type: 'Rect', left: 1, top: 2, width: 3, height: 4, ...extra });

describe('envelope checks', () => {
  test('whole-document errors', () => {
    const cases: Array<[unknown, string]> = [
      [null, 'Invalid document'], [[], 'Invalid document'], ['{}', 'Invalid document'],
      [{ version: 5, json: { objects: [] } }, 'Unsupported document version'],
      [{ version: 2 }, 'Unsupported document version'],
      [{ version: 1, items: [] }, 'Unsupported document version'],
      [{ version: 4, json: '{"objects": ' }, 'Invalid canvas JSON'],
      [{ version: 4, json: { objects: {} } }, 'Invalid canvas JSON'],
      [{ version: 3 }, 'Invalid canvas JSON'],
      [v4(new Array(10001).fill({})), 'Document too large'],
      [{ version: 2, items: new Array(10001).fill({}) }, 'Document too large'],
    ];
    for (const [document, message] of cases) {
      assert.throws(() => readEnvelope(document), { message }, JSON.stringify(document).slice(0, 60));
    }
    assert.equal(readEnvelope(v4(new Array(10000).fill({}))).list.length, 10000);
  });

  test('a string json reads like an object json, and its records, parsed here, are nobody else\'s', () => {
    const objects = [rect()];
    const { parsed, ...fromText } = readEnvelope({ version: 4, json: JSON.stringify({ objects }) });
    assert.deepEqual(fromText, readEnvelope(v4(objects)));
    assert.deepEqual([parsed, readEnvelope(v4(objects)).parsed], [true, undefined]);
  });

  test('backgrounds: legacy names, defaults and rejected values', () => {
    const cases: Array<[Record<string, unknown>, string, boolean]> = [
      [v4([], { background: 'lined' }), 'paper', false],
      [v4([], { background: 'cross' }), 'engineering', false],
      [v4([], { background: 'isometric' }), 'grid', false],
      [v4([], { background: 'manuscript' }), 'manuscript', false],
      [v4([], { background: 'velvet' }), 'paper', true],
      [v4([]), 'paper', false],
      [{ version: 1, strokes: [] }, 'white', false],
      [{ version: 2, items: [], background: 7 }, 'white', true],
    ];
    for (const [document, background, partial] of cases) {
      const envelope = readEnvelope(document);
      assert.deepEqual([envelope.background, envelope.partial], [background, partial], JSON.stringify(document));
    }
  });

  test('viewports inside 0.01..100 are kept, others ignored and partial', () => {
    const cases: Array<[unknown, boolean]> = [
      [{ zoom: 100, x: 1, y: 2 }, true], [{ zoom: 0.01, x: 0, y: 0 }, true], [{ zoom: 0.005, x: 0, y: 0 }, false],
      [{ zoom: 101, x: 0, y: 0 }, false], [{ zoom: 1, x: '3', y: 0 }, false], [[1, 0, 0], false],
    ];
    for (const [viewport, kept] of cases) {
      const envelope = readEnvelope(v4([], { viewport }));
      assert.deepEqual([envelope.viewport !== undefined, envelope.partial], [kept, !kept], JSON.stringify(viewport));
    }
    assert.equal(readEnvelope(v4([], { viewport: { zoom: 100, x: 1, y: 2 } })).viewport?.zoom, 100);
  });
});

describe('complexity guard', () => {
  const nest = (levels: number): unknown => (levels === 0 ? 1 : [nest(levels - 1)]);
  const cyclic: Record<string, unknown> = { type: 'Rect' };
  cyclic.self = { again: cyclic };

  test('refuses what could harm a reader', () => {
    const cases: Array<[unknown, string]> = [
      [nest(MAX_DEPTH + 1), 'Document too complex'],
      [{ objects: new Array(500001).fill(0) }, 'Document too complex'],
      [{ left: Number.POSITIVE_INFINITY }, 'Invalid geometry'],
      [{ path: [['M', NaN, 0]] }, 'Invalid geometry'],
      [cyclic, 'Circular document'],
      [JSON.parse('{"type":"Rect","__proto__":{"x":1}}'), 'Invalid property'],
      [{ styles: { prototype: 1 } }, 'Invalid property'],
      [{ objects: [{ constructor: 'x' }] }, 'Invalid property'],
    ];
    for (const [value, message] of cases) assert.throws(() => guardComplexity(value), { message });
  });

  test('accepts the limits themselves and shared, non-cyclic values', () => {
    guardComplexity(nest(MAX_DEPTH));
    guardComplexity(new Array(499999).fill(0));
    const shared = { x: 1 };
    guardComplexity({ a: shared, b: shared });
  });
});

describe('record preparation', () => {
  test('record errors', () => {
    const cases: Array<[unknown, 1 | 2 | undefined, string]> = [
      [5, undefined, 'Invalid object'],
      [[rect()], undefined, 'Invalid object'],
      [{ left: 1 }, undefined, 'Missing object type'],
      [rect({ left: 'twelve' }), undefined, 'Invalid object geometry'],
      [rect({ top: '' }), undefined, 'Invalid object geometry'],
      [{ type: 'Group', objects: [rect({ width: null })] }, undefined, 'Invalid object geometry'],
      [{ kind: 'stroke', points: [], width: 2 }, 2, 'Invalid stroke'],
      [{ kind: 'stroke', points: [{ x: 1 }], width: 2 }, 2, 'Invalid stroke'],
      [{ points: [{ x: 1, y: 1 }] }, 1, 'Invalid stroke'],
      [{ kind: 'shape', shape: 'rectangle', start: { x: 0, y: 0 }, width: 1 }, 2, 'Invalid shape'],
      [{ kind: 'shape', shape: 'blob', start: { x: 0, y: 0 }, end: { x: 1, y: 1 }, width: 1 }, 2, 'Unknown shape'],
      [{ kind: 'image', src: 'data:,', x: 0, y: 0, width: 0, height: 5 }, 2, 'Invalid image'],
      [{ kind: 'sticker' }, 2, 'Unknown item'],
    ];
    for (const [entry, legacy, message] of cases) {
      assert.throws(() => prepareRecord(entry, legacy), { message }, JSON.stringify(entry));
    }
  });

  test('numeric strings are repaired into numbers on a copy', () => {
    const original = rect({ left: '12.5', objects: [rect({ angle: ' 45 ' })] });
    const { record, repaired } = repairRecord(original);
    assert.equal(repaired, true);
    assert.equal(record.left, 12.5);
    assert.equal((record.objects as ObjectRecord[])[0]?.angle, 45);
    assert.equal(original.left, '12.5');
    assert.equal(repairRecord(rect()).repaired, false);
  });

  test('the repaired copy is what a JSON round trip gives, and shares nothing with the record', () => {
    const original: ObjectRecord = rect({
      fill: undefined, shadow: () => 1, path: [['M', 1, 2], ['L', 3, 4]],
      strokeDashArray: [5, undefined, 6], styles: { 0: { 1: { fill: 'red', deltaY: undefined } } },
    });
    const { record } = repairRecord(original);
    assert.deepEqual(record, JSON.parse(JSON.stringify(original)));
    (record.path as number[][])[0]![1] = 99;
    (record.styles as Record<string, Record<string, object>>)['0']!['1'] = {};
    assert.deepEqual(original.path, [['M', 1, 2], ['L', 3, 4]]);
    assert.deepEqual(original.styles, { 0: { 1: { fill: 'red', deltaY: undefined } } });
  });
});

describe('custom key repairs', () => {
  const textbox = { type: 'Textbox', text: 'A' };
  const node = (label: Record<string, unknown>, extra: Record<string, unknown> = {}) => ({
    type: 'Group', sketchloomNode: 'rectangle', sketchloomMindTopic: { parentId: null, order: 0 },
    objects: [rect(), label], ...extra,
  });

  test('node groups keep their marks only with a Textbox label', () => {
    const good = repairRecord(node(textbox));
    assert.deepEqual([good.repaired, good.record.sketchloomNode], [false, 'rectangle']);
    const bad = repairRecord(node({ type: 'IText', text: 'A' }));
    assert.equal(bad.repaired, true);
    assert.equal('sketchloomNode' in bad.record, false);
    assert.equal('sketchloomMindTopic' in bad.record, false);
    assert.equal('sketchloomNode' in repairRecord(node(textbox, { sketchloomNode: 'hexagon' })).record, false);
  });

  test('mind topics need a parent id or null and a safe order', () => {
    for (const topic of [{ parentId: 3, order: 0 }, { parentId: null, order: -1 }, { parentId: 'a', order: 1.5 }, 'root']) {
      const { record, repaired } = repairRecord(node(textbox, { sketchloomMindTopic: topic }));
      assert.deepEqual([repaired, 'sketchloomMindTopic' in record], [true, false], JSON.stringify(topic));
    }
  });

  test('connections are trimmed to what is well formed', () => {
    const path = (connection: unknown) => ({ type: 'Path', path: [['M', 0, 0]], sketchloomConnection: connection });
    const { record, repaired } = repairRecord(path({
      start: { x: 0, y: 0, nodeId: 'a', anchor: 4 },
      end: { x: 5, y: 5, nodeId: 'b', anchor: 2 },
      arrow: 'yes', title: 9, titleColor: '#fff',
      geometry: [{ x: 0, y: 0 }], route: [{ x: 0, y: 0 }, { x: 5, y: 5 }],
    }));
    assert.equal(repaired, true);
    assert.deepEqual(record.sketchloomConnection, {
      start: { x: 0, y: 0 }, end: { x: 5, y: 5, nodeId: 'b', anchor: 2 },
      arrow: false, titleColor: '#fff', route: [{ x: 0, y: 0 }, { x: 5, y: 5 }],
    });
    assert.equal('sketchloomConnection' in repairRecord(path({ start: { x: 0, y: 0 } })).record, false);
    assert.equal('sketchloomConnection' in repairRecord({ ...rect(), sketchloomConnection: path({}).sketchloomConnection }).record, false);
    assert.equal('sketchloomConnectionLabel' in repairRecord(rect({ sketchloomConnectionLabel: 4 })).record, false);
  });
});

describe('legacy migration', () => {
  test('a version 1 stroke without pressure: quadratic midpoints, width × 1.0, closing line', () => {
    const { record } = migrateItem({ id: 'x', points: [{ x: 0, y: 0 }, { x: 10, y: 20 }], width: 4, color: '#123' }, 1);
    assert.deepEqual(record.path, [['M', 0, 0], ['Q', 0, 0, 5, 10], ['L', 10, 20]]);
    assert.deepEqual([record.strokeWidth, record.sketchloomBaseWidth, record.stroke, record.fill], [4, 4, '#123', null]);
    assert.deepEqual([record.globalCompositeOperation, record.sketchloomKind, record.sketchloomId], ['source-over', 'stroke', 'x']);
  });

  test('stroke widths by version, pressure and tool', () => {
    const points = (pressure?: number) => [{ x: 0, y: 0 }, { x: 1, y: 1, ...(pressure === undefined ? {} : { pressure }) }];
    const cases: Array<[Record<string, unknown>, 1 | 2, number, string]> = [
      [{ points: points(1), width: 10 }, 1, 12, 'source-over'],
      [{ points: points(0), width: 10 }, 1, 10, 'source-over'],
      [{ points: points(1), width: 10, tool: 'eraser' }, 1, 18, 'destination-out'],
      [{ kind: 'stroke', points: points(1), width: 10 }, 2, 10, 'source-over'],
      [{ kind: 'stroke', points: points(), width: 10, tool: 'eraser' }, 2, 18, 'destination-out'],
    ];
    for (const [item, version, width, composite] of cases) {
      const { record } = migrateItem(item, version);
      assert.ok(Math.abs((record.strokeWidth as number) - width) < 1e-9, `width of ${JSON.stringify(item)}`);
      assert.equal(record.globalCompositeOperation, composite);
    }
    const { record } = migrateItem({ kind: 'stroke', points: points(), width: 2 }, 2);
    assert.equal((record.path as unknown[]).length, 2, 'version 2 strokes end with the last quadratic segment');
  });

  test('shapes: boxes, ellipses and the 6- and 10-corner polygons', () => {
    const shape = (kind: string) => migrateItem(
      { kind: 'shape', shape: kind, start: { x: 30, y: 40 }, end: { x: 10, y: 0 }, width: 4, color: '#f00' }, 2).record;
    assert.deepEqual(
      ['left', 'top', 'width', 'height', 'originX', 'originY', 'fill', 'stroke', 'strokeWidth', 'sketchloomKind'].map((k) => shape('rectangle')[k]),
      [8, -2, 20, 40, 'left', 'top', '', '#f00', 4, 'shape']);
    const ellipse = shape('ellipse');
    assert.deepEqual([ellipse.type, ellipse.left, ellipse.top, ellipse.rx, ellipse.ry], ['Ellipse', 8, -2, 10, 20]);

    const hexagon = shape('polygon').points as Array<{ x: number; y: number }>;
    const star = shape('star').points as Array<{ x: number; y: number }>;
    assert.equal(hexagon.length, 6);
    assert.equal(star.length, 10);
    const radius = (p: { x: number; y: number }) => Math.hypot(p.x - 20, p.y - 20);
    assert.ok(Math.abs((hexagon[0]?.x ?? 0) - 20) < 1e-9 && Math.abs((hexagon[0]?.y ?? 0) - 0) < 1e-9, 'first corner straight up');
    assert.ok(hexagon.every((p) => Math.abs(radius(p) - 20) < 1e-9));
    star.forEach((p, i) => assert.ok(Math.abs(radius(p) - (i % 2 ? 9.2 : 20)) < 1e-9, `star corner ${i}`));
  });

  test('images keep the size to fit once decoded', () => {
    const migrated = migrateItem({ kind: 'image', id: 'i', src: 'data:image/png;base64,AA', x: 5, y: 6, width: 50, height: 40 }, 2);
    assert.deepEqual(migrated.fit, { width: 50, height: 40 });
    assert.deepEqual([migrated.record.type, migrated.record.left, migrated.record.top, migrated.record.sketchloomId], ['Image', 5, 6, 'i']);
  });
});

describe('identities', () => {
  const id = (n: number) => `0000000${n}-0000-4000-8000-000000000000`;

  test('first come first kept, recursively, with fresh ids for the rest', () => {
    const clip = { type: 'Rect', sketchloomId: id(1) };
    const objects: Array<Record<string, unknown>> = [
      { sketchloomId: id(1), clipPath: clip },
      { sketchloomId: id(1).toUpperCase() },
      { sketchloomId: id(2), objects: [{ sketchloomId: id(2) }, { sketchloomId: id(3) }] },
      {},
    ];
    const top = normaliseIdentities(objects);
    assert.equal(top[0], id(1));
    assert.equal(top[2], id(2));
    assert.ok(top.every(isValidId));
    const all = [objects[0], clip, objects[1], objects[2], ...(objects[2]?.objects as object[]), objects[3]]
      .map((o) => (o as { sketchloomId: string }).sketchloomId);
    assert.equal(new Set(all).size, all.length, 'every id unique');
    assert.equal((objects[2]?.objects as Array<{ sketchloomId: string }>)[1]?.sketchloomId, id(3));
  });

  test('strip removes every id of a tree', () => {
    const tree = { sketchloomId: id(1), objects: [{ sketchloomId: id(2) }], clipPath: { sketchloomId: id(3) } };
    stripIdentities(tree);
    assert.equal(JSON.stringify(tree).includes('sketchloomId'), false);
  });
});
