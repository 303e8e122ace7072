// Browser side of the flowchart guarantees: flowchart_create on the real engine and diagram tools,
// then what a person would check on the result — nodes apart, edges bound, lines clear of nodes.
import type { FabricObject, TMat2D } from 'fabric';
import { flowDiagram } from '../../src/automation/diagram-ops';
import { executeTool } from '../../src/automation/executor';
import { routeCrosses } from '../../src/automation/flowchart';
import type { AutomationHost } from '../../src/automation/host';
import { normaliseIdentities } from '../../src/engine/document';
import type { CanvasEngine } from '../../src/engine/engine';
import { mountEngine } from './engine-page';
import { isConnector } from '../../src/flow/connectors';
import { isNode } from '../../src/flow/nodes';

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

/** Runs flowchart_create on an empty canvas and lists every broken guarantee. */
async function flowchart(args: Record<string, unknown>): Promise<{ problems: string[]; nodes: number; connectors: number; edgeCount: number }> {
  mount();
  const result = (await executeTool(host(), 'flowchart_create', args)) as { nodeIds: Record<string, string>; edgeCount: number };
  const objects = engine.canvas.getObjects();
  const nodes = objects.filter((o) => isNode(o));
  const connectors = objects.filter((o) => isConnector(o));
  const problems: string[] = [];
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
    const others = nodes.filter((n) => !ends.includes(n)).map(box);
    if (routeCrosses(route ?? [], others)) problems.push(`connector ${idOf(c)} passes through a node it does not connect`);
  }
  return { problems, nodes: nodes.length, connectors: connectors.length, edgeCount: result.edgeCount };
}

Object.assign(window, { harness: { flowchart } });
