// flowchart_create: nodes placed by the layout clear of what is already drawn, connectors bound to
// their ports and routed around the nodes. When a route would still pass through a node it does not
// connect or through another shape, or its label would cover one, other free ports are tried, so
// the diagram never hides anything under a line or a label.
import { type FabricObject, Point } from 'fabric';
import { connectorLabelWidth, halfway } from '../diagram';
import { isConnector } from '../flow/connectors';
import type { Arguments } from './arguments';
import { type Box, type PlannedEdge, type Port, boxesOverlap, planFlowchart } from './flowchart-layout';
import type { AutomationHost, DiagramOps } from './host';

const boxOf = (object: FabricObject): Box => {
  const r = object.getBoundingRect();
  return { left: r.left, top: r.top, right: r.left + r.width, bottom: r.top + r.height };
};

/** Whether the segment a–b passes through the inside of the box. */
export function segmentEntersBox(a: { x: number; y: number }, b: { x: number; y: number }, box: Box): boolean {
  // Liang–Barsky clipping against the box shrunk by a hair, so touching an edge does not count.
  const inset = 0.5;
  const [left, top, right, bottom] = [box.left + inset, box.top + inset, box.right - inset, box.bottom - inset];
  if (left >= right || top >= bottom) return false;
  let t0 = 0;
  let t1 = 1;
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const edges: [number, number][] = [[-dx, a.x - left], [dx, right - a.x], [-dy, a.y - top], [dy, bottom - a.y]];
  for (const [p, q] of edges) {
    if (p === 0) {
      if (q < 0) return false;
      continue;
    }
    const t = q / p;
    if (p < 0) t0 = Math.max(t0, t);
    else t1 = Math.min(t1, t);
    if (t0 > t1) return false;
  }
  return t1 - t0 > 1e-9;
}

export function routeCrosses(points: readonly { x: number; y: number }[], boxes: readonly Box[]): boolean {
  for (let i = 1; i < points.length; i++) {
    for (const box of boxes) if (segmentEntersBox(points[i - 1] as { x: number; y: number }, points[i] as { x: number; y: number }, box)) return true;
  }
  return false;
}

const ALL_PORTS: Port[] = [0, 1, 2, 3];

/** Where a connector's label will stand: halfway along the route, one line of 16 px text per line of title. */
export function labelBox(route: readonly { x: number; y: number }[], title: string): Box | null {
  const at = halfway(route);
  if (!at || !title.trim()) return null;
  const width = connectorLabelWidth(title) + 8;
  const height = title.split('\n').length * 16 * 1.13 * 1.16 + 8;
  return { left: at.x - width / 2, top: at.y - height / 2, right: at.x + width / 2, bottom: at.y + height / 2 };
}

/**
 * Builds the edge's connector on its planned ports, else on the first free ports whose route is
 * clear of the other nodes and of what was drawn before and whose label covers none of them.
 */
function connect(diagram: DiagramOps, edge: PlannedEdge, source: FabricObject, target: FabricObject, nodes: readonly FabricObject[], built: FabricObject[], drawn: readonly Box[]): FabricObject[] {
  const others = [...nodes.filter((n) => n !== source && n !== target).map(boxOf), ...drawn];
  const covered = [...nodes.map(boxOf), ...drawn];
  const fromPorts = edge.fixedFrom ? [edge.fromPort] : [edge.fromPort, ...ALL_PORTS.filter((p) => p !== edge.fromPort)];
  const toPorts = edge.fixedTo ? [edge.toPort] : [edge.toPort, ...ALL_PORTS.filter((p) => p !== edge.toPort)];
  let first: FabricObject[] | null = null;
  for (const fromPort of fromPorts) {
    for (const toPort of toPorts) {
      const made = diagram.createConnector({
        start: { x: 0, y: 0, node: source, port: fromPort },
        end: { x: 0, y: 0, node: target, port: toPort },
        arrow: edge.arrow,
        colour: '#3f474d',
        width: 1.5,
        title: edge.label,
        obstacles: [...nodes, ...built],
      });
      const route = diagram.routeOf(made[0] as FabricObject);
      const label = labelBox(route, edge.label);
      if (!routeCrosses(route, others) && !(label && covered.some((box) => boxesOverlap(label, box)))) return made;
      first ??= made;
    }
  }
  return first as FabricObject[];
}

export function createFlowchart(host: AutomationHost, args: Arguments): { nodeIds: Record<string, string | null>; edgeCount: number } {
  const existing = host.canvas.getObjects();
  const kept = args.clear_existing ? [] : existing;
  const origin = originBeside(kept);
  // Nodes keep clear of everything drawn; lines and labels of everything but lines (lines may cross).
  const visible = kept.filter((o) => o.visible);
  const occupied = visible.map(boxOf);
  const drawn = visible.filter((o) => !isConnector(o)).map(boxOf);
  const draft = planFlowchart(args, origin, undefined, occupied);
  const diagram = host.diagram;
  if (!diagram) throw new Error('流程图工具尚未就绪');
  // The selection, or a text being edited, would otherwise point at removed objects; a text edit
  // ends (and is committed) before the step that clears it is taken.
  if (draft.clear) host.canvas.discardActiveObject();
  host.beginEdit();
  if (draft.clear) host.canvas.remove(...existing);

  const nodes = draft.nodes.map((node) =>
    diagram.createNode({ shape: node.shape, title: node.title, width: node.width, height: node.height, centre: { x: node.x, y: node.y }, style: node.style }),
  );
  // Placed again with the room each built node really takes, then moved there.
  const plan = planFlowchart(args, origin, (_, i) => extentOf(nodes[i] as FabricObject), occupied);
  plan.nodes.forEach((placed, i) => {
    const node = nodes[i] as FabricObject;
    node.setPositionByOrigin(new Point(placed.x, placed.y), 'center', 'center');
    node.setCoords();
  });
  const byKey = new Map(plan.nodes.map((node, i) => [node.key, nodes[i] as FabricObject]));
  host.canvas.add(...nodes);
  host.ensureIds();

  const connectors: FabricObject[] = [];
  let edgeCount = 0;
  for (const edge of plan.edges) {
    const made = connect(diagram, edge, byKey.get(edge.from) as FabricObject, byKey.get(edge.to) as FabricObject, nodes, connectors, drawn);
    connectors.push(...made);
    edgeCount += 1;
  }
  // Connectors lie under the nodes.
  host.canvas.remove(...nodes);
  host.canvas.add(...connectors, ...nodes);
  host.commit();
  if (plan.fit) host.fitDrawing();
  host.refreshStatus();
  const nodeIds: Record<string, string | null> = {};
  for (const [key, node] of byKey) {
    const id = (node as unknown as { sketchloomId?: unknown }).sketchloomId;
    nodeIds[key] = typeof id === 'string' ? id : null;
  }
  return { nodeIds, edgeCount };
}

/** Twice the larger reach of the node's bounds from its centre on each axis. */
function extentOf(node: FabricObject): { width: number; height: number } {
  const b = boxOf(node);
  const c = node.getCenterPoint();
  return { width: 2 * Math.max(c.x - b.left, b.right - c.x), height: 2 * Math.max(c.y - b.top, b.bottom - c.y) };
}

/** Right of what is already drawn, top-aligned with it; else the fixed start. */
function originBeside(objects: readonly FabricObject[]): { x: number; y: number } {
  if (!objects.length) return { x: 120, y: 160 };
  const boxes = objects.map(boxOf);
  return { x: Math.max(...boxes.map((b) => b.right)) + 120, y: Math.min(...boxes.map((b) => b.top)) };
}
