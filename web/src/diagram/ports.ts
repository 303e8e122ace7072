// Node ports and port snapping. A node is seen through its body: shape, own size and the body's
// full transform, so scaled, rotated or flipped nodes still give the right ports.
import { type Anchor, type Direction, type Matrix, type Point, apply, directionFrom, invert } from './geometry';

export type NodeShape = 'rectangle' | 'diamond' | 'ellipse' | 'circle';
export const NODE_SHAPES: readonly NodeShape[] = ['rectangle', 'diamond', 'ellipse', 'circle'];
export const isNodeShape = (value: unknown): value is NodeShape => typeof value === 'string' && (NODE_SHAPES as readonly string[]).includes(value);

export interface NodeFrame {
  id: string;
  shape: NodeShape;
  /** The body's own width and height. */
  width: number;
  height: number;
  /** The body's full transform into scene space. */
  matrix: Matrix;
}

/** A connector end: a scene point, bound to a node port when nodeId and anchor are given. */
export interface EndPoint {
  x: number;
  y: number;
  nodeId?: string;
  anchor?: Anchor;
}

const LOCAL_PORTS = (w: number, h: number): Point[] => [
  { x: 0, y: -h / 2 },
  { x: w / 2, y: 0 },
  { x: 0, y: h / 2 },
  { x: -w / 2, y: 0 },
];

export const portPoint = (node: NodeFrame, anchor: Anchor): Point => apply(node.matrix, LOCAL_PORTS(node.width, node.height)[anchor] as Point);

export const nodeCentre = (node: NodeFrame): Point => apply(node.matrix, { x: 0, y: 0 });

export const portDirection = (node: NodeFrame, anchor: Anchor): Direction => directionFrom(nodeCentre(node), portPoint(node, anchor));

/** Whether a scene point lies inside the node's shape. */
export function insideNode(node: NodeFrame, p: Point): boolean {
  const local = apply(invert(node.matrix), p);
  const u = Math.abs(local.x) / Math.max(1, node.width / 2);
  const v = Math.abs(local.y) / Math.max(1, node.height / 2);
  if (node.shape === 'diamond') return u + v <= 1;
  if (node.shape === 'rectangle') return u <= 1 && v <= 1;
  return u * u + v * v <= 1;
}

const ANCHORS: readonly Anchor[] = [0, 1, 2, 3];

/**
 * Snaps a pointer point to a port. `nodes` are the visible nodes, topmost first; `previous` is the
 * end point as it was, whose port is kept while the pointer stays near it (stickiness).
 */
export function snapToPort(p: Point, zoom: number, nodes: readonly NodeFrame[], previous?: EndPoint | null): EndPoint {
  let result: EndPoint = { x: p.x, y: p.y };
  let threshold = 22 / zoom;
  let insideOf: string | null = null;
  for (const node of nodes) {
    const inside = insideNode(node, p);
    for (const anchor of ANCHORS) {
      const port = portPoint(node, anchor);
      const d = Math.hypot(port.x - p.x, port.y - p.y);
      if (d < threshold || (inside && result.nodeId === undefined)) {
        result = { x: port.x, y: port.y, nodeId: node.id, anchor };
        threshold = d;
      }
    }
    if (inside) {
      insideOf = node.id;
      break;
    }
  }
  const held = previous?.nodeId !== undefined && previous.anchor !== undefined ? nodes.find((n) => n.id === previous.nodeId) : undefined;
  if (held && previous?.anchor !== undefined) {
    const port = portPoint(held, previous.anchor);
    const d = Math.hypot(port.x - p.x, port.y - p.y);
    const near = d <= 32 / zoom || (result.nodeId === held.id && insideOf === held.id);
    if (near && (result.nodeId === undefined || d <= threshold + 10 / zoom)) return { x: port.x, y: port.y, nodeId: held.id, anchor: previous.anchor };
  }
  return result;
}
