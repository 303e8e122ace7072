// Where flowchart_create puts its nodes: layers by longest path, rows by input order, then spacing
// widened where nodes are larger than the default pitch, so that no two nodes ever overlap.
import { type Arguments, argumentsOf, nonEmpty, numberArg, textArg } from './arguments';

export type NodeShape = 'rectangle' | 'diamond' | 'ellipse' | 'circle';
export type Port = 0 | 1 | 2 | 3;

/** A scene rectangle by its edges. */
export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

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
  /** The room the built node really takes (a long title may overflow its body). */
  extent: { width: number; height: number };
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

/** Measures a planned node as built; by default its body is all it takes. */
export type Measure = (node: PlacedNode, index: number) => { width: number; height: number };

/** `existing`: the boxes of what is already drawn; no node is placed over any of them. */
export function planFlowchart(args: Arguments, origin: { x: number; y: number }, measure?: Measure, existing: readonly Box[] = []): FlowchartPlan {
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
    let width = Math.max(48, numberArg(node.width) ?? defaultWidth);
    let height = Math.max(40, numberArg(node.height) ?? defaultHeight);
    // A circle stays round: the larger side wins.
    if (shape === 'circle') width = height = Math.max(width, height);
    return {
      key,
      title: node.title === undefined || node.title === null ? key : textArg(node.title),
      shape,
      width,
      height,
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
      extent: { width, height },
    };
  });
  if (measure) nodes.forEach((node, index) => (node.extent = measure(node, index)));

  place(nodes, rawNodes, direction, origin, existing);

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
 * explicit coordinates are kept, and a node that would still overlap another node or what is
 * already drawn moves along its row.
 */
function place(nodes: PlacedNode[], raw: readonly Arguments[], direction: 'horizontal' | 'vertical', origin: { x: number; y: number }, existing: readonly Box[]): void {
  const horizontal = direction === 'horizontal';
  const along = (n: PlacedNode) => (horizontal ? n.extent.width : n.extent.height);
  const across = (n: PlacedNode) => (horizontal ? n.extent.height : n.extent.width);
  const layerCount = Math.max(...nodes.map((n) => n.layer)) + 1;
  const thickness = new Array<number>(layerCount).fill(0);
  for (const n of nodes) thickness[n.layer] = Math.max(thickness[n.layer] as number, along(n));
  const layerAt = [0];
  for (let l = 1; l < layerCount; l++) {
    const pitch = Math.max(LAYER_PITCH[direction], ((thickness[l - 1] as number) + (thickness[l] as number)) / 2 + GAP);
    layerAt.push((layerAt[l - 1] as number) + pitch);
  }
  const rowPitch = Math.max(ROW_PITCH[direction], Math.max(...nodes.map(across)) + GAP);
  // The first nodes stand right of what is drawn: a node wider than the default keeps its left
  // edge clear of it too.
  let startX = origin.x;
  if (existing.length) {
    const contentRight = Math.max(...existing.map((b) => b.right));
    const firstHalf = horizontal ? (thickness[0] as number) / 2 : Math.max(...nodes.filter((n) => n.row === 0).map((n) => n.extent.width)) / 2;
    startX = Math.max(startX, contentRight + GAP / 2 + firstHalf);
  }

  const placed: Box[] = [...existing];
  nodes.forEach((node, index) => {
    const a = (layerAt[node.layer] as number);
    const r = node.row * rowPitch;
    node.x = horizontal ? startX + a : startX + r;
    node.y = horizontal ? origin.y + r : origin.y + a;
    const given = raw[index] as Arguments;
    const gx = numberArg(given.x);
    const gy = numberArg(given.y);
    if (gx !== undefined) node.x = gx;
    if (gy !== undefined) node.y = gy;
    // Walk along the row axis until the node is clear of everything placed or drawn before it.
    const blockers = () => placed.filter((box) => boxesOverlap(nodeBox(node), box));
    for (let step = 0, blocking = blockers(); step < placed.length + 1 && blocking.length; step++, blocking = blockers()) {
      if (horizontal) node.y = Math.max(...blocking.map((b) => b.bottom)) + GAP + node.extent.height / 2;
      else node.x = Math.max(...blocking.map((b) => b.right)) + GAP + node.extent.width / 2;
    }
    placed.push(nodeBox(node));
  });
}

/** The room a placed node takes. */
export const nodeBox = (n: PlacedNode): Box => ({
  left: n.x - n.extent.width / 2, top: n.y - n.extent.height / 2, right: n.x + n.extent.width / 2, bottom: n.y + n.extent.height / 2,
});

/** Whether two boxes come closer than half the gap. */
export function boxesOverlap(a: Box, b: Box): boolean {
  const margin = GAP / 2;
  return a.left < b.right + margin && b.left < a.right + margin && a.top < b.bottom + margin && b.top < a.bottom + margin;
}

/** Whether two nodes come closer than half the gap. */
export const overlaps = (a: PlacedNode, b: PlacedNode): boolean => boxesOverlap(nodeBox(a), nodeBox(b));
