/// <reference types="node" />
// Ports and snapping, title sizes, next-step placement and mind-map trees, on tables of cases.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import {
  type NodeFrame, MindForest, type Topic, connectorLabelWidth, fitNodeTitle, insertTopic, nextStepCentre, portDirection, portPoint,
  snapToPort,
} from '../src/diagram';

const frame = (id: string, x: number, y: number, extra: Partial<NodeFrame> = {}): NodeFrame => ({
  id, shape: 'rectangle', width: 164, height: 64, matrix: [1, 0, 0, 1, x, y], ...extra,
});

describe('ports', () => {
  test('the four ports sit at the sides’ midpoints and face outwards, also when the body is turned', () => {
    const n = frame('n', 100, 50);
    assert.deepEqual([0, 1, 2, 3].map((a) => portPoint(n, a as 0)), [{ x: 100, y: 18 }, { x: 182, y: 50 }, { x: 100, y: 82 }, { x: 18, y: 50 }]);
    assert.deepEqual([0, 1, 2, 3].map((a) => portDirection(n, a as 0)), ['up', 'right', 'down', 'left']);
    const turned = frame('t', 0, 0, { matrix: [0, 1, -1, 0, 0, 0] }); // 90° clockwise
    assert.deepEqual([0, 1, 2, 3].map((a) => portDirection(turned, a as 0)), ['right', 'down', 'left', 'up']);
    const flipped = frame('f', 0, 0, { matrix: [-1, 0, 0, 1, 0, 0] });
    assert.equal(portDirection(flipped, 1), 'left');
  });

  const nodes = [frame('top', 0, 0), frame('below', 0, 30)]; // 'top' is drawn above 'below'
  const cases: Array<{ name: string; p: [number, number]; zoom?: number; previous?: { x: number; y: number; nodeId: string; anchor: 0 | 1 | 2 | 3 }; expect: { nodeId?: string; anchor?: number } }> = [
    { name: 'far from every node stays free', p: [500, 500], expect: {} },
    { name: 'near a port outside the node snaps to it', p: [95, 5], expect: { nodeId: 'top', anchor: 1 } },
    { name: 'inside a node takes its nearest port even when far', p: [-60, -20], expect: { nodeId: 'top', anchor: 3 } },
    { name: 'the topmost node under the pointer wins', p: [0, 20], expect: { nodeId: 'top', anchor: 2 } },
    { name: 'zoomed out the threshold grows in scene units', p: [120, 0], zoom: 0.5, expect: { nodeId: 'top', anchor: 1 } },
    { name: 'zoomed in the same point is free', p: [120, 0], zoom: 2, expect: {} },
    { name: 'a previous port more than 32 away is let go', p: [0, 60], previous: { x: 82, y: 0, nodeId: 'top', anchor: 1 }, expect: { nodeId: 'below', anchor: 2 } },
    { name: 'sticky: near the held port over free space', p: [100, 20], previous: { x: 82, y: 0, nodeId: 'top', anchor: 1 }, expect: { nodeId: 'top', anchor: 1 } },
  ];
  for (const c of cases) {
    test(`snapping: ${c.name}`, () => {
      const end = snapToPort({ x: c.p[0], y: c.p[1] }, c.zoom ?? 1, nodes, c.previous);
      assert.equal(end.nodeId, c.expect.nodeId);
      assert.equal(end.anchor, c.expect.anchor);
      if (end.nodeId === undefined) assert.deepEqual([end.x, end.y], c.p);
    });
  }

  test('diamond and ellipse insides follow the shape, not the box', () => {
    const diamond = [frame('d', 0, 0, { shape: 'diamond', width: 100, height: 100 })];
    assert.equal(snapToPort({ x: 40, y: 40 }, 1, diamond).nodeId, undefined, 'a box corner is outside a diamond');
    assert.equal(snapToPort({ x: 10, y: 10 }, 1, diamond).nodeId, 'd');
    const ellipse = [frame('e', 0, 0, { shape: 'ellipse', width: 100, height: 100 })];
    assert.equal(snapToPort({ x: 40, y: 40 }, 1, ellipse).nodeId, undefined);
  });
});

describe('titles', () => {
  test('connector labels are 16 units per character plus 12, between 48 and 240, widest line decides', () => {
    const cases: Array<[string, number]> = [['Yes', 48], ['', 48], ['abcdefghij', 108], ['是否继续', 76], ['short\nlonger line', 16 * 6.6 + 12], ['x'.repeat(40), 240]];
    for (const [title, width] of cases) assert.ok(Math.abs(connectorLabelWidth(title) - width) < 1e-9, `${title}: ${connectorLabelWidth(title)}`);
  });

  const rect = { width: 164, height: 64, scaleX: 1, scaleY: 1 };
  const oneLine = (fontSize: number) => fontSize * 1.16;
  test('a short title in a rectangle keeps 15 unless the area is narrow; a tall wrap shrinks to fit', () => {
    assert.deepEqual(fitNodeTitle('Start', rect, 0.82, oneLine), { fontSize: 15, width: 164 * 0.82 });
    // 64 × 0.82 / 1.5 ≈ 35 is no limit; a circle's 72 × 0.64 = 46 wide area limits 10 CJK characters to 46 / 10.5.
    const circle = fitNodeTitle('一二三四五六七八九十', { width: 72, height: 72, scaleX: 1, scaleY: 1 }, 0.64, oneLine);
    assert.ok(Math.abs(circle.fontSize - 46.08 / 10.5) < 1e-9);
    const tall = fitNodeTitle('a long title that wraps onto many lines', rect, 0.82, (size) => size * 5);
    assert.ok(Math.abs(tall.fontSize - 15 * ((64 * 0.82) / 75) * 0.95) < 1e-9);
  });
});

describe('next step placement', () => {
  const current = { left: 0, top: 0, width: 164, height: 64 };
  const size = { width: 164, height: 64 };
  const rightPort = { x: 164, y: 32 };
  test('to the right, 64 past the node, centred on the port', () => {
    assert.deepEqual(nextStepCentre(current, rightPort, 1, size, []), { x: 164 + 64 + 82, y: 32 });
  });
  test('a node 100 to the right in the same row pushes the new one past it (gap 64)', () => {
    const blocker = { left: 264, top: 0, width: 164, height: 64 };
    assert.deepEqual(nextStepCentre(current, rightPort, 1, size, [blocker]), { x: 428 + 64 + 82, y: 32 });
  });
  test('objects outside the row, or far enough ahead, do not move it', () => {
    const others = [{ left: 264, top: 200, width: 164, height: 64 }, { left: 164 + 64 + 164 + 20, top: 0, width: 50, height: 50 }];
    assert.deepEqual(nextStepCentre(current, rightPort, 1, size, others), { x: 310, y: 32 });
  });
  test('upwards and leftwards walk backwards', () => {
    assert.deepEqual(nextStepCentre(current, { x: 82, y: 0 }, 0, size, []), { x: 82, y: -64 - 32 });
    const blocker = { left: -300, top: 10, width: 100, height: 30 };
    assert.deepEqual(nextStepCentre(current, { x: 0, y: 32 }, 3, size, [blocker]), { x: -300 - 64 - 82, y: 32 });
  });
});

describe('mind-map trees', () => {
  const topic = (id: string, parentId: string | null, order: number, height = 48): Topic => ({ id, parentId, order, left: 0, top: 0, width: 146, height });
  const root: Topic = { id: 'r', parentId: null, order: 0, left: 100, top: 100, width: 168, height: 58 };

  test('children hang 72 to the right in order, 22 apart, the stack centred on the parent', () => {
    const forest = new MindForest([root, topic('b', 'r', 1), topic('a', 'r', 0), topic('c', 'r', 2)]);
    const placed = forest.layout('r');
    assert.deepEqual(placed.get('r'), { left: 100, top: 100 });
    const total = 3 * 48 + 2 * 22;
    const first = 100 + (58 - total) / 2;
    assert.deepEqual(['a', 'b', 'c'].map((id) => placed.get(id)), [0, 1, 2].map((i) => ({ left: 100 + 168 + 72, top: first + i * 70 })));
  });

  test('a topic with children takes the height of its block', () => {
    const forest = new MindForest([root, topic('a', 'r', 0), topic('b', 'r', 1), topic('a1', 'a', 0), topic('a2', 'a', 1)]);
    const placed = forest.layout('r');
    const blockA = 2 * 48 + 22;
    const top = 100 + (58 - (blockA + 22 + 48)) / 2;
    assert.equal(placed.get('a')?.top, top + blockA / 2 - 24);
    assert.equal(placed.get('b')?.top, top + blockA + 22);
    assert.equal(placed.get('a1')?.left, 100 + 168 + 72 + 146 + 72);
    assert.equal(placed.get('a1')?.top, top);
  });

  test('deleting a child re-centres the remaining ones', () => {
    const before = new MindForest([root, topic('a', 'r', 0), topic('b', 'r', 1)]).layout('r');
    const after = new MindForest([root, topic('b', 'r', 1)]).layout('r');
    assert.notEqual(before.get('b')?.top, after.get('b')?.top);
    assert.equal(after.get('b')?.top, 100 + 5);
  });

  test('subtrees, roots and cycles', () => {
    const forest = new MindForest([root, topic('a', 'r', 0), topic('a1', 'a', 0), topic('x', 'y', 0), topic('y', 'x', 0), topic('o', 'missing', 0)]);
    assert.deepEqual([...forest.subtree(['a'])].sort(), ['a', 'a1']);
    assert.deepEqual([...forest.subtree(['r'])].sort(), ['a', 'a1', 'r']);
    assert.equal(forest.rootOf('a1')?.id, 'r');
    assert.equal(forest.rootOf('o')?.id, 'o', 'a missing parent makes a root');
    assert.ok(['x', 'y'].includes(forest.rootOf('x')?.id ?? ''), 'a cycle is cut');
  });

  test('a sibling goes right after the topic, a child at the end; a root has no siblings', () => {
    const forest = new MindForest([root, topic('a', 'r', 0), topic('b', 'r', 1)]);
    const sibling = insertTopic(forest, 'a', 'sibling');
    assert.deepEqual([sibling?.parentId, sibling?.order, Object.fromEntries(sibling?.orders ?? [])], ['r', 1, { a: 0, b: 2 }]);
    const child = insertTopic(forest, 'r', 'child');
    assert.deepEqual([child?.parentId, child?.order], ['r', 2]);
    assert.equal(insertTopic(forest, 'r', 'sibling'), null);
  });
});
