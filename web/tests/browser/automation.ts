// Browser side of the flowchart guarantees: flowchart_create on the real engine and diagram tools,
// then what a person would check on the result — nodes apart, edges bound, lines clear of nodes.
import { type FabricObject, Rect, type TMat2D } from 'fabric';
import { flowDiagram } from '../../src/automation/diagram-ops';
import { executeTool } from '../../src/automation/executor';
import { routeCrosses } from '../../src/automation/flowchart';
import type { AutomationHost } from '../../src/automation/host';
import { normaliseIdentities } from '../../src/engine/document';
import type { CanvasEngine } from '../../src/engine/engine';
import { mountEngine } from './engine-page';
import { isConnector } from '../../src/flow/connectors';
import { isNode } from '../../src/flow/nodes';
import { isConnectorLabel } from '../../src/flow/labels';
import { seededRandom } from '../seeded-random';

let engine: CanvasEngine;

function mount(): void {
  engine = mountEngine(engine);
}

const refused = () => Promise.reject(new Error('not in this page'));

function host(): AutomationHost {
  return {
    canvas: engine.canvas,
    ensureIds: () => normaliseIdentities(engine.canvas.getObjects()),
    beginEdit: () => engine.beginEdit(),
    commit: () => engine.commit(),
    undo: () => engine.undo(),
    redo: () => engine.redo(),
    clearCanvas: () => void engine.canvas.remove(...engine.canvas.getObjects()),
    get background() {
      return engine.background;
    },
    setBackground: (paper) => engine.setBackground(paper),
    viewTransform: () => engine.viewTransform(),
    setViewTransform: (view: TMat2D) => engine.setViewTransform(view),
    fitDrawing: () => engine.fit(),
    refreshStatus: () => {},
    currentStyle: () => ({ colour: '#252c2a', width: 3, fontSize: 28, fontFamily: 'sans-serif' }),
    documentInfo: () => ({ name: 'test', path: null }),
    newDocument: refused,
    openDocument: refused,
    saveDocument: refused,
    saveDocumentTo: refused,
    displays: async () => [],
    frame: async () => null,
    diagram: flowDiagram(engine.flow, () => engine.canvas.getObjects()),
    show: null,
  };
}

const box = (o: FabricObject) => {
  const r = o.getBoundingRect();
  return { left: r.left, top: r.top, right: r.left + r.width, bottom: r.top + r.height };
};
const idOf = (o: FabricObject) => (o as { sketchloomId?: string }).sketchloomId;

type Drawn = { left: number; top: number; width: number; height: number };
const meet = (p: ReturnType<typeof box>, q: ReturnType<typeof box>) => p.left < q.right && q.left < p.right && p.top < q.bottom && q.top < p.bottom;

/**
 * Runs flowchart_create on a canvas holding the `drawn` rectangles (an empty one by default) and
 * lists every broken guarantee: nodes, lines and labels over one another or over what was drawn.
 */
async function flowchart(args: Record<string, unknown>, drawn: Drawn[] = []): Promise<{ problems: string[]; nodes: number; connectors: number; edgeCount: number }> {
  mount();
  const shapes = drawn.map((d) => new Rect({ ...d, originX: 'left', originY: 'top', fill: '#cccccc', strokeWidth: 0 }));
  if (shapes.length) engine.canvas.add(...shapes);
  const result = (await executeTool(host(), 'flowchart_create', args)) as { nodeIds: Record<string, string>; edgeCount: number };
  const objects = engine.canvas.getObjects();
  const nodes = objects.filter((o) => isNode(o));
  const connectors = objects.filter((o) => isConnector(o));
  const problems: string[] = [];
  const shapeBoxes = shapes.map(box);
  for (const n of nodes) if (shapeBoxes.some((s) => meet(box(n), s))) problems.push(`node ${idOf(n)} overlaps what was drawn`);
  for (const label of objects.filter((o) => isConnectorLabel(o))) {
    if ([...nodes.map(box), ...shapeBoxes].some((s) => meet(box(label), s))) problems.push(`label "${(label as { text?: string }).text}" covers a node or shape`);
  }
  nodes.forEach((a, i) => {
    for (const b of nodes.slice(i + 1)) {
      const p = box(a);
      const q = box(b);
      if (p.left < q.right && q.left < p.right && p.top < q.bottom && q.top < p.bottom) problems.push(`nodes ${idOf(a)} and ${idOf(b)} overlap`);
    }
  });
  const byId = new Map(nodes.map((n) => [idOf(n), n]));
  for (const c of connectors) {
    if (!isConnector(c)) continue;
    const { start, end, route } = c.sketchloomConnection;
    const ends = [byId.get(start.nodeId), byId.get(end.nodeId)];
    if (!ends[0] || !ends[1] || start.anchor === undefined || end.anchor === undefined) {
      problems.push(`connector ${idOf(c)} is not bound to two nodes`);
      continue;
    }
    const others = [...nodes.filter((n) => !ends.includes(n)).map(box), ...shapeBoxes];
    if (routeCrosses(route ?? [], others)) problems.push(`connector ${idOf(c)} passes through a node it does not connect or a shape`);
  }
  return { problems, nodes: nodes.length, connectors: connectors.length, edgeCount: result.edgeCount };
}

/** A graph like those assistants send — up to 50 nodes, branches, cycles, long titles, duplicate and dangling edges. */
function generatedGraph(seed: number) {
  const r = seededRandom(seed);
  const count = 1 + Math.floor(r() * 50);
  const shapes = ['rectangle', 'diamond', 'ellipse', 'circle'];
  const nodes = Array.from({ length: count }, (_, i) => ({
    key: `n${i}`,
    shape: shapes[Math.floor(r() * 4)],
    title: r() < 0.2 ? 'A rather long step title that an assistant wrote out in full '.repeat(1 + Math.floor(r() * 3)) : `Step ${i}`,
    ...(r() < 0.1 ? { width: 60 + r() * 300, height: 40 + r() * 160 } : {}),
  }));
  const edges: { from: string; to: string }[] = [];
  for (let i = 1; i < count; i++) if (r() < 0.8) edges.push({ from: `n${Math.floor(r() * i)}`, to: `n${i}` }); // a tree-ish spine
  const extra = Math.floor(r() * count);
  for (let i = 0; i < extra; i++) edges.push({ from: `n${Math.floor(r() * (count + 2))}`, to: `n${Math.floor(r() * (count + 2))}` }); // cycles, dangling
  if (edges[0] && r() < 0.5) edges.push({ ...edges[0] }); // a duplicate
  return { nodes, edges, direction: r() < 0.3 ? 'vertical' : 'horizontal' };
}

/** flowchart() on the seed's generated graph, with what was sent: nodes, edges, edges between known nodes. */
async function generatedFlowchart(seed: number) {
  const args = generatedGraph(seed);
  const count = args.nodes.length;
  const knownEdges = args.edges.filter((e) => Number(e.from.slice(1)) < count && Number(e.to.slice(1)) < count).length;
  return { ...(await flowchart(args)), sent: { nodes: count, edges: args.edges.length, knownEdges } };
}

Object.assign(window, { harness: { flowchart, generatedFlowchart } });
