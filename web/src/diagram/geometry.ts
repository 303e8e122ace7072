// Plain geometry of diagrams: points, boxes, 2-D affine matrices, port directions, route
// simplification and the point halfway along a route. No Fabric, no DOM.
export interface Point {
  x: number;
  y: number;
}

/** An axis-aligned box by its edges. */
export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** [a, b, c, d, e, f]: x' = a x + c y + e, y' = b x + d y + f (the canvas library's order). */
export type Matrix = readonly [number, number, number, number, number, number];

export const EPS = 0.001;

export type Direction = 'up' | 'right' | 'down' | 'left';

/** Port anchors: 0 top, 1 right, 2 bottom, 3 left. */
export type Anchor = 0 | 1 | 2 | 3;
export const ANCHOR_DIRECTIONS: readonly Direction[] = ['up', 'right', 'down', 'left'];

export const UNIT: Readonly<Record<Direction, Point>> = {
  up: { x: 0, y: -1 },
  right: { x: 1, y: 0 },
  down: { x: 0, y: 1 },
  left: { x: -1, y: 0 },
};

export const isAnchor = (value: unknown): value is Anchor => value === 0 || value === 1 || value === 2 || value === 3;

export const apply = (m: Matrix, p: Point): Point => ({ x: m[0] * p.x + m[2] * p.y + m[4], y: m[1] * p.x + m[3] * p.y + m[5] });

export function invert(m: Matrix): Matrix {
  const det = m[0] * m[3] - m[1] * m[2] || 1e-12;
  const [a, b, c, d] = [m[3] / det, -m[1] / det, -m[2] / det, m[0] / det];
  return [a, b, c, d, -(a * m[4] + c * m[5]), -(b * m[4] + d * m[5])];
}

/** The outward direction of a port seen from the node's centre: the larger of |dx| and |dy| decides. */
export function directionFrom(centre: Point, port: Point): Direction {
  const dx = port.x - centre.x;
  const dy = port.y - centre.y;
  if (Math.abs(dx) >= Math.abs(dy)) return dx >= 0 ? 'right' : 'left';
  return dy >= 0 ? 'down' : 'up';
}

export const samePoint = (a: Point, b: Point): boolean => Math.abs(a.x - b.x) < EPS && Math.abs(a.y - b.y) < EPS;

export const manhattan = (a: Point, b: Point): number => Math.abs(a.x - b.x) + Math.abs(a.y - b.y);

export const grow = (box: Box, by: number): Box => ({ left: box.left - by, top: box.top - by, right: box.right + by, bottom: box.bottom + by });

export const boxesMeet = (a: Box, b: Box): boolean => a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;

export const containsPoint = (box: Box, p: Point): boolean =>
  p.x >= box.left - EPS && p.x <= box.right + EPS && p.y >= box.top - EPS && p.y <= box.bottom + EPS;

/**
 * Whether an axis-parallel segment passes through a box's inside: strictly inside its span on the
 * cross axis and overlapping its span on the segment's axis. Running along an edge is allowed.
 */
export function segmentCrosses(a: Point, b: Point, box: Box): boolean {
  if (Math.abs(a.y - b.y) < EPS) {
    return a.y > box.top + EPS && a.y < box.bottom - EPS && Math.max(a.x, b.x) > box.left + EPS && Math.min(a.x, b.x) < box.right - EPS;
  }
  if (Math.abs(a.x - b.x) < EPS) {
    return a.x > box.left + EPS && a.x < box.right - EPS && Math.max(a.y, b.y) > box.top + EPS && Math.min(a.y, b.y) < box.bottom - EPS;
  }
  // A diagonal: test its bounding box, which is stricter than needed and only used for free lines.
  const span = { left: Math.min(a.x, b.x), right: Math.max(a.x, b.x), top: Math.min(a.y, b.y), bottom: Math.max(a.y, b.y) };
  return span.left < box.right - EPS && span.right > box.left + EPS && span.top < box.bottom - EPS && span.bottom > box.top + EPS;
}

/** The direction of an axis-parallel step, or null for a diagonal or an empty one. */
export function stepDirection(a: Point, b: Point): Direction | null {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  if (Math.abs(dy) < EPS && Math.abs(dx) >= EPS) return dx > 0 ? 'right' : 'left';
  if (Math.abs(dx) < EPS && Math.abs(dy) >= EPS) return dy > 0 ? 'down' : 'up';
  return null;
}

export const opposite = (d: Direction): Direction => ({ up: 'down', down: 'up', left: 'right', right: 'left' } as const)[d];

/**
 * Drops repeated points and the middle of three collinear points that keep going the same way.
 * A reversal stays as a corner.
 */
export function simplify(points: readonly Point[]): Point[] {
  const kept: Point[] = [];
  for (const p of points) {
    const last = kept[kept.length - 1];
    if (last && samePoint(last, p)) continue;
    while (kept.length >= 2) {
      const a = kept[kept.length - 2] as Point;
      const b = kept[kept.length - 1] as Point;
      const cross = (b.x - a.x) * (p.y - b.y) - (b.y - a.y) * (p.x - b.x);
      const dot = (b.x - a.x) * (p.x - b.x) + (b.y - a.y) * (p.y - b.y);
      if (Math.abs(cross) < EPS && dot >= 0) kept.pop();
      else break;
    }
    kept.push({ x: p.x, y: p.y });
  }
  return kept;
}

export function routeLength(points: readonly Point[]): number {
  let length = 0;
  for (let i = 1; i < points.length; i++) length += Math.hypot((points[i] as Point).x - (points[i - 1] as Point).x, (points[i] as Point).y - (points[i - 1] as Point).y);
  return length;
}

/** The point halfway along a route by length (the first point of a route without length). */
export function halfway(points: readonly Point[]): Point | null {
  if (!points.length) return null;
  let remaining = routeLength(points) / 2;
  for (let i = 1; i < points.length; i++) {
    const a = points[i - 1] as Point;
    const b = points[i] as Point;
    const length = Math.hypot(b.x - a.x, b.y - a.y);
    if (length > 0 && remaining <= length) return { x: a.x + ((b.x - a.x) * remaining) / length, y: a.y + ((b.y - a.y) * remaining) / length };
    remaining -= length;
  }
  return { ...(points[0] as Point) };
}
