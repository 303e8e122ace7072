/// <reference types="node" />
// Connector routing on tables of cases: straight and aligned lines, candidates around nodes, the
// grid search when no candidate fits, simplification and the drawn path.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import {
  type Box, type Point, MinHeap, Obstacles, connectorPath, gridSearch, halfway, obstaclesFor, route, segmentCrosses, simplify,
} from '../src/diagram';
import { seededRandom } from './seeded-random';

const box = (left: number, top: number, width: number, height: number): Box => ({ left, top, right: left + width, bottom: top + height });
/** A 164 × 64 node centred at (x, y). */
const node = (x: number, y: number): Box => box(x - 82, y - 32, 164, 64);
const right = (b: Box): Point => ({ x: b.right, y: (b.top + b.bottom) / 2 });
const left = (b: Box): Point => ({ x: b.left, y: (b.top + b.bottom) / 2 });
const crossesAny = (points: Point[], boxes: Box[]) =>
  points.slice(1).some((p, i) => boxes.some((b) => segmentCrosses(points[i] as Point, p, b)));

describe('routing', () => {
  const a = node(0, 0);
  const b = node(600, 0);
  const grownFor = (...nodes: Box[]) => obstaclesFor(nodes, 1.5);

  test('side by side at the same height, right port to left port: a two-point aligned route', () => {
    const r = route({ point: right(a), direction: 'right' }, { point: left(b), direction: 'left' }, 1.5, grownFor(a, b));
    assert.equal(r.family, 'aligned');
    assert.deepEqual(r.points, [right(a), left(b)]);
  });

  test('a node moved between two connected nodes is routed around; moved away the direct route returns', () => {
    const blocker = node(300, 0);
    const around = route({ point: right(a), direction: 'right' }, { point: left(b), direction: 'left' }, 1.5, grownFor(a, b, blocker));
    assert.notEqual(around.family, 'aligned');
    assert.ok(around.points.length > 2);
    assert.ok(!crossesAny(around.points, [blocker]), JSON.stringify(around.points));
    assert.deepEqual(around.points[0], right(a));
    assert.deepEqual(around.points.at(-1), left(b));
    const away = route({ point: right(a), direction: 'right' }, { point: left(b), direction: 'left' }, 1.5, grownFor(a, b, node(300, 400)), around.family);
    assert.equal(away.family, 'aligned');
    assert.equal(away.points.length, 2);
  });

  const cases: Array<{ name: string; from: Point; dirA: 'up' | 'right' | 'down' | 'left' | null; to: Point; dirB: 'up' | 'right' | 'down' | 'left' | null; family: string; points?: Point[] }> = [
    { name: 'coinciding ends', from: { x: 5, y: 5 }, dirA: 'right', to: { x: 5, y: 5 }, dirB: 'left', family: 'straight', points: [{ x: 5, y: 5 }] },
    { name: 'two free ends, even diagonal', from: { x: 0, y: 0 }, dirA: null, to: { x: 90, y: 40 }, dirB: null, family: 'straight', points: [{ x: 0, y: 0 }, { x: 90, y: 40 }] },
    { name: 'a free end ahead of a port on its axis', from: { x: 82, y: 0 }, dirA: 'right', to: { x: 300, y: 0 }, dirB: null, family: 'aligned' },
    { name: 'a target behind the port leaves by a stub and turns', from: { x: 82, y: 0 }, dirA: 'right', to: { x: -300, y: 0 }, dirB: null, family: '' },
  ];
  for (const c of cases) {
    test(c.name, () => {
      const r = route({ point: c.from, direction: c.dirA }, { point: c.to, direction: c.dirB }, 1.5, grownFor(a));
      if (c.family) assert.equal(r.family, c.family);
      else assert.ok(!['straight', 'aligned'].includes(r.family));
      if (c.points) assert.deepEqual(r.points, c.points);
      if (c.dirA === 'right' && r.points.length > 2) assert.ok((r.points[1] as Point).x > c.from.x, 'leaves along its port');
    });
  }

  test('ports facing away from each other route with right angles only, clear of both nodes', () => {
    const r = route({ point: left(a), direction: 'left' }, { point: right(b), direction: 'right' }, 1.5, grownFor(a, b));
    for (let i = 1; i < r.points.length; i++) {
      const [p, q] = [r.points[i - 1] as Point, r.points[i] as Point];
      assert.ok(p.x === q.x || p.y === q.y, 'no diagonal');
    }
    assert.ok(!crossesAny(r.points.slice(1, -1), [a, b]));
  });

  test('the previous family is kept while it costs at most 32 more (no flicker)', () => {
    const from = { point: { x: 0, y: 0 }, direction: 'down' as const };
    const to = { point: { x: 200, y: 100 }, direction: 'up' as const };
    // The middle channel costs one corner (24) more than the best elbow.
    assert.equal(route(from, to, 1.5, []).family, 'horizontal-first');
    assert.equal(route(from, to, 1.5, [], 'y-0').family, 'y-0');
    assert.equal(route(from, to, 1.5, [], 'x-7').family, 'horizontal-first', 'a family that no longer exists is not kept');
  });

  test('walled in: no candidate survives, the grid search finds a way through a gap', () => {
    // A wall between the ends with one gap low down, and a box under each stub: every candidate
    // with two corners runs into something, and a lid closes the way round the top.
    const wall = [box(150, -1e5, 40, 1e5 + 300), box(150, 340, 40, 1e5), box(-50, 50, 100, 100), box(350, 50, 100, 100), box(-1000, -600, 2000, 100)];
    const r = route({ point: { x: -24, y: 0 }, direction: 'right' }, { point: { x: 424, y: 0 }, direction: 'left' }, 1.5, wall);
    assert.equal(r.family, 'obstacle-route');
    assert.ok(!crossesAny(r.points, wall), JSON.stringify(r.points));
  });

  test('unroutable: the fallback elbow is still produced', () => {
    const cage = [box(-100, -100, 80, 200)];
    const r = route({ point: { x: -60, y: 0 }, direction: 'right' }, { point: { x: 300, y: 50 }, direction: 'left' }, 1.5, cage);
    assert.equal(r.family, 'obstacle-route');
    assert.ok(r.points.length >= 2);
  });
});

describe('grid search', () => {
  test('goes around a box with the fewest turns and never enters it', () => {
    const obstacle = box(40, -50, 40, 100);
    const path = gridSearch({ x: 0, y: 0 }, { x: 120, y: 0 }, [obstacle], 'right', 'left');
    assert.ok(path);
    assert.ok(!crossesAny(path, [obstacle]), JSON.stringify(path));
    assert.equal(path.length, 4, 'out, across, back: two turns');
    assert.equal(Math.abs((path[1] as Point).y), 50);
  });

  test('gives up when the goal is sealed off', () => {
    const sealed = [box(100, -10, 40, 20)];
    assert.equal(gridSearch({ x: 0, y: 0 }, { x: 120, y: 0 }, sealed, null, null), null);
  });

  test('the heap hands back keys in ascending order', () => {
    const heap = new MinHeap<number>();
    const keys = [5, 3, 9, 1, 7, 1, 4, 8, 2, 6];
    for (const k of keys) heap.push(k, k);
    const out: number[] = [];
    while (heap.size) out.push(heap.pop() as number);
    assert.deepEqual(out, [...keys].sort((x, y) => x - y));
  });
});

describe('simplification and path geometry', () => {
  test('repeats and straight runs go; a reversal stays a corner', () => {
    const cases: Array<[Point[], Point[]]> = [
      [[{ x: 0, y: 0 }, { x: 0, y: 0 }, { x: 10, y: 0 }], [{ x: 0, y: 0 }, { x: 10, y: 0 }]],
      [[{ x: 0, y: 0 }, { x: 5, y: 0 }, { x: 10, y: 0 }, { x: 10, y: 10 }], [{ x: 0, y: 0 }, { x: 10, y: 0 }, { x: 10, y: 10 }]],
      [[{ x: 0, y: 0 }, { x: 10, y: 0 }, { x: 4, y: 0 }], [{ x: 0, y: 0 }, { x: 10, y: 0 }, { x: 4, y: 0 }]],
    ];
    for (const [input, expected] of cases) assert.deepEqual(simplify(input), expected);
  });

  test('corners are rounded by at most 14 or half the shorter run; the arrow is an open chevron', () => {
    const path = connectorPath([{ x: 0, y: 0 }, { x: 100, y: 0 }, { x: 100, y: 20 }], true, 1.5);
    assert.deepEqual(path.slice(0, 3), [['M', 0, 0], ['L', 90, 0], ['Q', 100, 0, 100, 10]]);
    assert.deepEqual(path[3], ['L', 100, 20]);
    // Head length min(max(10, 4.8), 0.55 × 20) = 10, half-width 4.2.
    const [wing1, tip, wing2] = path.slice(4);
    assert.deepEqual(tip, ['L', 100, 20]);
    assert.equal(wing1?.[0], 'M');
    assert.ok(Math.abs((wing1 as number[])[2] as number - 10) < 1e-9 && Math.abs((wing2 as number[])[2] as number - 10) < 1e-9);
    assert.ok(Math.abs(Math.abs((wing1 as number[])[1] as number - 100) - 4.2) < 1e-9);
    assert.deepEqual(connectorPath([{ x: 0, y: 0 }, { x: 50, y: 0 }], false, 2), [['M', 0, 0], ['L', 50, 0]]);
  });

  test('halfway along a route by length', () => {
    assert.deepEqual(halfway([{ x: 0, y: 0 }, { x: 100, y: 0 }, { x: 100, y: 100 }]), { x: 100, y: 0 });
    assert.deepEqual(halfway([{ x: 0, y: 0 }, { x: 0, y: 60 }]), { x: 0, y: 30 });
  });
});

describe('what a route depends on', () => {
  // Crowded random fields: candidates, grid searches and their retries all happen.
  test('nodes moved outside the area a route looked at leave it unchanged; one moved into it shows', () => {
    const grown = (b: Box) => obstaclesFor([b], 1.5)[0] as Box;
    const sides = ['up', 'right', 'down', 'left'] as const;
    const port = (b: Box, side: (typeof sides)[number]): Point =>
      side === 'left' ? left(b) : side === 'right' ? right(b) : { x: (b.left + b.right) / 2, y: side === 'up' ? b.top : b.bottom };
    const meets = (a: Box, b: Box) => a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
    let searched = 0;
    for (let seed = 1; seed <= 60; seed++) {
      const random = seededRandom(seed);
      const nodes = Array.from({ length: 60 }, () => node(random() * 2400, random() * 1600));
      const [from, to] = [nodes[0] as Box, nodes[1] as Box];
      const [sa, sb] = [sides[Math.floor(random() * 4)] as (typeof sides)[number], sides[Math.floor(random() * 4)] as (typeof sides)[number]];
      const ends = [{ point: port(from, sa), direction: sa }, { point: port(to, sb), direction: sb }] as const;
      const obstacles = new Obstacles(obstaclesFor(nodes, 1.5));
      const { result: first, area } = obstacles.watch(() => route(ends[0], ends[1], 1.5, obstacles));
      if (first.family === 'obstacle-route') searched++;
      const signature = obstacles.signature(area);

      const moved = nodes.map((b, i) => {
        if (i < 2 || (area && meets(grown(b), area))) return b;
        for (;;) {
          const next = node(random() * 2400, random() * 1600);
          if (!area || !meets(grown(next), area)) return next;
        }
      });
      const again = new Obstacles(obstaclesFor(moved, 1.5));
      assert.equal(again.signature(area), signature, `seed ${seed}: the same obstacles in the area`);
      assert.deepEqual(route(ends[0], ends[1], 1.5, again, first.family), first, `seed ${seed}: the same route`);

      if (!area) continue;
      const into = [...moved, node((area.left + area.right) / 2, (area.top + area.bottom) / 2)];
      assert.notEqual(new Obstacles(obstaclesFor(into, 1.5)).signature(area), signature, `seed ${seed}: a node moved in shows`);
    }
    assert.ok(searched > 0, 'some routes needed the grid search');
  });
});
