// Where flowchart_create puts its nodes: layers by longest path, rows by input order, then spacing
// widened where nodes are larger than the default pitch, so that no two nodes ever overlap.
import { type Arguments, argumentsOf, nonEmpty, numberArg, textArg } from './arguments';

export type NodeShape = 'rectangle' | 'diamond' | 'ellipse' | 'circle';
export type Port = 0 | 1 | 2 | 3;

export interface NodeStyle {
  stroke: string;
  strokeWidth: number;
  textColor: string;
  fill: string;
}

export interface PlacedNode {
  key: string;
  title: string;
  shape: NodeShape;
  width: number;
  height: number;
  /** Centre. */
  x: number;
  y: number;
  layer: number;
  row: number;
  style: NodeStyle;
}

export interface PlannedEdge {
  from: string;
  to: string;
  fromPort: Port;
  toPort: Port;
  /** Ports named by the caller; the router may not replace these. */
  fixedFrom: boolean;
  fixedTo: boolean;
  arrow: boolean;
  label: string;
}

export interface FlowchartPlan {
  nodes: PlacedNode[];
  edges: PlannedEdge[];
  direction: 'horizontal' | 'vertical';
  clear: boolean;
  fit: boolean;
}

const SIZES: Record<NodeShape, [number, number]> = {
  rectangle: [164, 64],
  diamond: [156, 100],
  ellipse: [148, 58],
  circle: [72, 72],
};
const FILLS: Record<NodeShape, string> = {
  rectangle: '#ffffff',
  diamond: '#fdf8ec',
  ellipse: '#f2f7f4',
  circle: '#f2f7f4',
};
const LAYER_PITCH = { horizontal: 260, vertical: 160 };
const ROW_PITCH = { horizontal: 160, vertical: 240 };
/** Free space kept between neighbouring nodes when they are larger than the default pitch allows. */
const GAP = 64;

const isShape = (value: unknown): value is NodeShape =>
  value === 'rectangle' || value === 'diamond' || value === 'ellipse' || value === 'circle';
const isPort = (value: unknown): value is Port => value === 0 || value === 1 || value === 2 || value === 3;

/** Longest-path layers; cycles stop growing after as many passes as there are nodes. */
export function layersOf(keys: readonly string[], edges: readonly { from: string; to: string }[]): Map<string, number> {
  const layer = new Map(keys.map((key) => [key, 0]));
  const known = edges.filter((e) => layer.has(e.from) && layer.has(e.to));
  for (let pass = 0; pass < keys.length; pass++) {
    let changed = false;
    for (const { from, to } of known) {
      const next = (layer.get(from) as number) + 1;
      if (next > (layer.get(to) as number)) {
        layer.set(to, next);
        changed = true;
      }
    }
    if (!changed) break;
  }
  return layer;
}

/** The ports an edge leaves and enters by, from where its target lies. */
export function portsFor(from: { x: number; y: number }, to: { x: number; y: number }): [Port, Port] {
  const dx = to.x - from.x;
  const dy = to.y - from.y;
  if (Math.abs(dx) >= Math.abs(dy)) return dx >= 0 ? [1, 3] : [3, 1];
  return dy >= 0 ? [2, 0] : [0, 2];
}

export function planFlowchart(args: Arguments, origin: { x: number; y: number }): FlowchartPlan {
  const rawNodes = Array.isArray(args.nodes) ? args.nodes.map(argumentsOf) : [];
  if (!rawNodes.length) throw new Error('flowchart_create 至少需要 1 个节点');
  const rawEdges = Array.isArray(args.edges) ? args.edges.map(argumentsOf) : [];
  const direction = args.direction === 'vertical' ? 'vertical' : 'horizontal';
  const keys = rawNodes.map((node) => textArg(node.key));
  const edgeKeys = rawEdges.map((edge) => ({ from: textArg(edge.from), to: textArg(edge.to) }));
  const layers = layersOf(keys, edgeKeys);

  const rowsSeen = new Map<number, number>();
  const nodes: PlacedNode[] = rawNodes.map((node, index) => {
    const key = keys[index] as string;
    const layer = layers.get(key) as number;
    const row = rowsSeen.get(layer) ?? 0;
    rowsSeen.set(layer, row + 1);
    const shape = isShape(node.shape) ? node.shape : 'rectangle';
    const [defaultWidth, defaultHeight] = SIZES[shape];
    return {
      key,
      title: node.title === undefined || node.title === null ? key : textArg(node.title),
      shape,
      width: Math.max(48, numberArg(node.width) ?? defaultWidth),
      height: Math.max(40, numberArg(node.height) ?? defaultHeight),
      x: 0,
      y: 0,
      layer,
      row,
      style: {
        stroke: nonEmpty(node.stroke) ?? '#3f474d',
        strokeWidth: 1.5,
        textColor: nonEmpty(node.textColor) ?? '#18181b',
        fill: nonEmpty(node.fill) ?? FILLS[shape],
      },
    };
  });

  place(nodes, rawNodes, direction, origin);

  const byKey = new Map(nodes.map((node) => [node.key, node]));
  const edges: PlannedEdge[] = [];
  rawEdges.forEach((edge, index) => {
    const { from, to } = edgeKeys[index] as { from: string; to: string };
    const source = byKey.get(from);
    const target = byKey.get(to);
    if (!source || !target) return;
    const [fromPort, toPort] = source === target ? [1, 0] as [Port, Port] : portsFor(source, target);
    edges.push({
      from,
      to,
      fromPort: isPort(edge.fromPort) ? edge.fromPort : fromPort,
      toPort: isPort(edge.toPort) ? edge.toPort : toPort,
      fixedFrom: isPort(edge.fromPort),
      fixedTo: isPort(edge.toPort),
      arrow: edge.arrow !== false,
      label: nonEmpty(edge.label)?.trim() ?? '',
    });
  });
  return { nodes, edges, direction, clear: Boolean(args.clear_existing), fit: args.fit_content !== false };
}

/**
 * Centres: the default pitch, widened per layer and for the rows when nodes would otherwise touch;
 * explicit coordinates are kept, and a node that would still overlap another moves along its row.
 */
function place(nodes: PlacedNode[], raw: readonly Arguments[], direction: 'horizontal' | 'vertical', origin: { x: number; y: number }): void {
  const horizontal = direction === 'horizontal';
  const along = (n: PlacedNode) => (horizontal ? n.width : n.height);
  const across = (n: PlacedNode) => (horizontal ? n.height : n.width);
  const layerCount = Math.max(...nodes.map((n) => n.layer)) + 1;
  const thickness = new Array<number>(layerCount).fill(0);
  for (const n of nodes) thickness[n.layer] = Math.max(thickness[n.layer] as number, along(n));
  const layerAt = [0];
  for (let l = 1; l < layerCount; l++) {
    const pitch = Math.max(LAYER_PITCH[direction], ((thickness[l - 1] as number) + (thickness[l] as number)) / 2 + GAP);
    layerAt.push((layerAt[l - 1] as number) + pitch);
  }
  const rowPitch = Math.max(ROW_PITCH[direction], Math.max(...nodes.map(across)) + GAP);

  const placed: PlacedNode[] = [];
  nodes.forEach((node, index) => {
    const a = (layerAt[node.layer] as number);
    const r = node.row * rowPitch;
    node.x = horizontal ? origin.x + a : origin.x + r;
    node.y = horizontal ? origin.y + r : origin.y + a;
    const given = raw[index] as Arguments;
    const gx = numberArg(given.x);
    const gy = numberArg(given.y);
    if (gx !== undefined) node.x = gx;
    if (gy !== undefined) node.y = gy;
    // Walk along the row axis until the node is clear of every node placed before it.
    for (let step = 0; step < nodes.length + 1 && placed.some((other) => overlaps(node, other)); step++) {
      const blocker = placed.filter((other) => overlaps(node, other));
      if (horizontal) node.y = Math.max(...blocker.map((o) => o.y + o.height / 2)) + GAP + node.height / 2;
      else node.x = Math.max(...blocker.map((o) => o.x + o.width / 2)) + GAP + node.width / 2;
    }
    placed.push(node);
  });
}

/** Whether two nodes come closer than half the gap (their frames grown by GAP / 4 on every side). */
export function overlaps(a: PlacedNode, b: PlacedNode): boolean {
  const margin = GAP / 2;
  return Math.abs(a.x - b.x) < (a.width + b.width) / 2 + margin && Math.abs(a.y - b.y) < (a.height + b.height) / 2 + margin;
}
