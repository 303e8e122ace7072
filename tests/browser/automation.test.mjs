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

test('generated flowcharts: nodes never overlap, every known edge is bound, no line crosses a node', { timeout: 600_000 }, async () => {
  for (let seed = 1; seed <= 120; seed++) {
    const started = Date.now();
    const { sent, ...result } = await h.call('generatedFlowchart', seed);
    assert.deepEqual(result.problems, [], `seed ${seed}`);
    assert.equal(result.nodes, sent.nodes, `seed ${seed}`);
    assert.equal(result.edgeCount, sent.knownEdges, `seed ${seed}`);
    assert.equal(result.connectors, sent.knownEdges, `seed ${seed}`);
    if (process.env.DEBUG_LAYOUT) console.log(seed, sent.nodes, sent.edges, Date.now() - started);
  }
});

test('a→b, b→c, a→c: three nodes in one row, and the long edge goes around the middle one', async () => {
  const result = await h.call('flowchart', {
    nodes: [{ key: 'a' }, { key: 'b' }, { key: 'c' }],
    edges: [{ from: 'a', to: 'b' }, { from: 'b', to: 'c' }, { from: 'a', to: 'c' }],
  });
  assert.deepEqual(result, { problems: [], nodes: 3, connectors: 3, edgeCount: 3 });
});

test('beside a drawing: no node, line or label lands on what is already there', async () => {
  const cases = [
    {
      what: 'a node wider than 240 px keeps clear of the drawing to its left',
      drawn: [{ left: 0, top: 100, width: 300, height: 200 }],
      args: { nodes: [{ key: 'a', title: 'Wide', width: 420 }, { key: 'b' }], edges: [{ from: 'a', to: 'b' }] },
    },
    {
      what: 'nodes given coordinates on the drawing move clear of it',
      drawn: [{ left: 100, top: 100, width: 200, height: 150 }],
      args: { nodes: [{ key: 'a', x: 200, y: 175 }, { key: 'b', x: 650, y: 175 }], edges: [{ from: 'a', to: 'b' }] },
    },
    {
      what: 'a line between two nodes goes around a shape between them',
      drawn: [{ left: 380, top: 150, width: 60, height: 60 }],
      args: { nodes: [{ key: 'a', x: 200, y: 180 }, { key: 'b', x: 700, y: 180 }], edges: [{ from: 'a', to: 'b' }] },
    },
    {
      what: 'a label does not cover a shape beside its line',
      drawn: [{ left: 430, top: 376, width: 40, height: 20 }],
      args: { nodes: [{ key: 'a', x: 200, y: 400 }, { key: 'b', x: 700, y: 400 }], edges: [{ from: 'a', to: 'b', label: 'Approved' }] },
    },
  ];
  const broken = [];
  for (const { what, drawn, args } of cases) {
    const result = await h.call('flowchart', { ...args, fit_content: false }, drawn);
    if (result.problems.length || result.connectors !== args.edges.length) broken.push({ what, ...result });
  }
  assert.deepEqual(broken, []);
});
