// flowchart_create on graphs like those assistants send — up to 50 nodes, branches, cycles, long
// titles, duplicate and dangling edges — always gives a readable diagram.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openHarness } from './lib/harness.mjs';

let h;
before(async () => {
  h = await openHarness('web/tests/browser/automation.ts');
});
after(() => h?.close());

/** A seeded generator, so a failing graph can be replayed. */
function random(seed) {
  // mulberry32
  let a = seed * 0x9e3779b9;
  return () => {
    a = (a + 0x6d2b79f5) | 0;
    let t = Math.imul(a ^ (a >>> 15), 1 | a);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function graph(seed) {
  const r = random(seed);
  const count = 1 + Math.floor(r() * 50);
  const shapes = ['rectangle', 'diamond', 'ellipse', 'circle'];
  const nodes = Array.from({ length: count }, (_, i) => ({
    key: `n${i}`,
    shape: shapes[Math.floor(r() * 4)],
    title: r() < 0.2 ? 'A rather long step title that an assistant wrote out in full '.repeat(1 + Math.floor(r() * 3)) : `Step ${i}`,
    ...(r() < 0.1 ? { width: 60 + r() * 300, height: 40 + r() * 160 } : {}),
  }));
  const edges = [];
  for (let i = 1; i < count; i++) if (r() < 0.8) edges.push({ from: `n${Math.floor(r() * i)}`, to: `n${i}` }); // a tree-ish spine
  const extra = Math.floor(r() * count);
  for (let i = 0; i < extra; i++) edges.push({ from: `n${Math.floor(r() * (count + 2))}`, to: `n${Math.floor(r() * (count + 2))}` }); // cycles, dangling
  if (edges.length && r() < 0.5) edges.push({ ...edges[0] }); // a duplicate
  return { nodes, edges, direction: r() < 0.3 ? 'vertical' : 'horizontal' };
}

test('generated flowcharts: nodes never overlap, every known edge is bound, no line crosses a node', { timeout: 600_000 }, async () => {
  for (let seed = 1; seed <= 120; seed++) {
    const started = Date.now();
    const args = graph(seed);
    const count = args.nodes.length;
    const known = args.edges.filter((e) => Number(e.from.slice(1)) < count && Number(e.to.slice(1)) < count).length;
    const result = await h.call('flowchart', args);
    assert.deepEqual(result.problems, [], `seed ${seed}`);
    assert.equal(result.nodes, count, `seed ${seed}`);
    assert.equal(result.edgeCount, known, `seed ${seed}`);
    assert.equal(result.connectors, known, `seed ${seed}`);
    if (process.env.DEBUG_LAYOUT) console.log(seed, count, args.edges.length, Date.now() - started);
  }
});

test('a→b, b→c, a→c: three nodes in one row, and the long edge goes around the middle one', async () => {
  const result = await h.call('flowchart', {
    nodes: [{ key: 'a' }, { key: 'b' }, { key: 'c' }],
    edges: [{ from: 'a', to: 'b' }, { from: 'b', to: 'c' }, { from: 'a', to: 'c' }],
  });
  assert.deepEqual(result, { problems: [], nodes: 3, connectors: 3, edgeCount: 3 });
});
