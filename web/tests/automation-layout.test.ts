/// <reference types="node" />
// Where flowchart_create puts nodes and which ports its edges use.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { type PlacedNode, overlaps, planFlowchart } from '../src/automation/flowchart-layout';
import { seededRandom } from './seeded-random';

const origin = { x: 120, y: 160 };
const plan = (args: Record<string, unknown>) => planFlowchart(args, origin);
const at = (nodes: PlacedNode[], key: string) => nodes.find((n) => n.key === key) as PlacedNode;

test('layers follow the longest path and rows the input order', () => {
  const { nodes } = plan({
    nodes: [{ key: 'a' }, { key: 'b' }, { key: 'c' }, { key: 'd' }],
    edges: [{ from: 'a', to: 'b' }, { from: 'b', to: 'c' }, { from: 'a', to: 'c' }, { from: 'a', to: 'd' }],
  });
  assert.deepEqual(nodes.map((n) => [n.key, n.layer, n.row]), [['a', 0, 0], ['b', 1, 0], ['c', 2, 0], ['d', 1, 1]]);
  assert.deepEqual([at(nodes, 'a').x, at(nodes, 'b').x, at(nodes, 'c').x], [120, 380, 640]);
  assert.deepEqual([at(nodes, 'b').y, at(nodes, 'd').y], [160, 320]);
});

test('vertical layouts swap the axes and their pitches', () => {
  const { nodes } = plan({ direction: 'vertical', nodes: [{ key: 'a' }, { key: 'b' }, { key: 'c' }], edges: [{ from: 'a', to: 'b' }, { from: 'a', to: 'c' }] });
  assert.deepEqual(nodes.map((n) => [n.x, n.y]), [[120, 160], [120, 320], [360, 320]]);
});

test('edge ports follow where the target lies; explicit ports win', () => {
  const { edges } = plan({
    nodes: [{ key: 'a', x: 300, y: 300 }, { key: 'up', x: 300, y: 100 }, { key: 'right', x: 600, y: 300 }, { key: 'left', x: 0, y: 300 }, { key: 'down', x: 300, y: 600 }],
    edges: [
      { from: 'a', to: 'up' }, { from: 'a', to: 'right' }, { from: 'a', to: 'left' }, { from: 'a', to: 'down' },
      { from: 'a', to: 'right', fromPort: 2, toPort: 2 }, { from: 'a', to: 'right', fromPort: 7 },
    ],
  });
  assert.deepEqual(edges.map((e) => [e.fromPort, e.toPort]), [[0, 2], [1, 3], [3, 1], [2, 0], [2, 2], [1, 3]]);
  assert.deepEqual(edges.map((e) => e.fixedFrom), [false, false, false, false, true, false]);
});

test('node defaults, sizes, styles and titles', () => {
  const { nodes } = plan({
    nodes: [
      { key: 'r' }, { key: 'd', shape: 'diamond', title: 'Ok?' }, { key: 'e', shape: 'ellipse', fill: '#fff000' },
      { key: 'c', shape: 'circle', width: 10, height: 'x' }, { key: 7, shape: 'hexagon', title: 42 },
    ],
  });
  assert.deepEqual(nodes.map((n) => [n.key, n.title, n.shape, n.width, n.height, n.style.fill]), [
    ['r', 'r', 'rectangle', 164, 64, '#ffffff'],
    ['d', 'Ok?', 'diamond', 156, 100, '#fdf8ec'],
    ['e', 'e', 'ellipse', 148, 58, '#fff000'],
    ['c', 'c', 'circle', 72, 72, '#f2f7f4'],
    ['7', '42', 'rectangle', 164, 64, '#ffffff'],
  ]);
  assert.equal(nodes[0]?.style.stroke, '#3f474d');
});

test('edges to unknown keys are dropped; labels are trimmed; arrows unless false', () => {
  const { edges } = plan({
    nodes: [{ key: 'a' }, { key: 'b' }],
    edges: [{ from: 'a', to: 'zz' }, { from: 'a', to: 'b', label: '  yes ', arrow: false }, { from: 'b', to: 'a', label: '   ' }],
  });
  assert.deepEqual(edges.map((e) => [e.from, e.to, e.label, e.arrow]), [['a', 'b', 'yes', false], ['b', 'a', '', true]]);
});

test('no nodes is refused with its message', () => {
  for (const nodes of [undefined, [], 'a']) assert.throws(() => plan({ nodes }), { message: 'flowchart_create 至少需要 1 个节点' });
});

test('large nodes widen the pitch and explicit coordinates never stack nodes', () => {
  const { nodes } = plan({
    nodes: [{ key: 'a', width: 600, height: 300 }, { key: 'b' }, { key: 'c', x: 120, y: 160 }, { key: 'd', x: 120, y: 160 }],
    edges: [{ from: 'a', to: 'b' }],
  });
  for (const [i, a] of nodes.entries()) for (const b of nodes.slice(i + 1)) assert.ok(!overlaps(a, b), `${a.key} overlaps ${b.key}`);
});

test('generated graphs: no two nodes ever overlap, every known edge is kept', () => {
  const shapes = ['rectangle', 'diamond', 'ellipse', 'circle'];
  for (let seed = 1; seed <= 300; seed++) {
    const r = seededRandom(seed);
    const count = 1 + Math.floor(r() * 50);
    const nodes = Array.from({ length: count }, (_, i) => ({
      key: `n${i}`,
      shape: shapes[Math.floor(r() * 4)],
      title: 'x'.repeat(Math.floor(r() * 80)),
      ...(r() < 0.1 ? { width: 40 + r() * 400, height: 40 + r() * 200 } : {}),
      ...(r() < 0.05 ? { x: Math.floor(r() * 600), y: Math.floor(r() * 600) } : {}),
    }));
    const edges = Array.from({ length: Math.floor(r() * count * 2) }, () => ({
      from: `n${Math.floor(r() * (count + 3))}`, // some name no node
      to: `n${Math.floor(r() * (count + 3))}`,
    }));
    const result = plan({ nodes, edges, direction: r() < 0.5 ? 'vertical' : 'horizontal' });
    const known = edges.filter((e) => Number(e.from.slice(1)) < count && Number(e.to.slice(1)) < count);
    assert.equal(result.edges.length, known.length, `seed ${seed}`);
    const placed = result.nodes;
    for (const [i, a] of placed.entries()) {
      for (const b of placed.slice(i + 1)) assert.ok(!overlaps(a, b), `seed ${seed}: ${a.key} overlaps ${b.key}`);
    }
  }
});
