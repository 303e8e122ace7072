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
