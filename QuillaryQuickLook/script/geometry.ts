// Affine matrices [a, b, c, d, e, f] as canvas and SVG use them, and bounding boxes.
export type Matrix = [number, number, number, number, number, number];
export interface Point { x: number; y: number }
export interface Box { minX: number; minY: number; maxX: number; maxY: number }

export const identity: Matrix = [1, 0, 0, 1, 0, 0];

export function multiply(m: Matrix, n: Matrix): Matrix {
  return [
    m[0] * n[0] + m[2] * n[1],
    m[1] * n[0] + m[3] * n[1],
    m[0] * n[2] + m[2] * n[3],
    m[1] * n[2] + m[3] * n[3],
    m[0] * n[4] + m[2] * n[5] + m[4],
    m[1] * n[4] + m[3] * n[5] + m[5],
  ];
}

export const apply = (m: Matrix, p: Point): Point => ({ x: m[0] * p.x + m[2] * p.y + m[4], y: m[1] * p.x + m[3] * p.y + m[5] });

export function boxOf(points: Point[]): Box | null {
  if (!points.length) return null;
  const box = { minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity };
  for (const p of points) {
    box.minX = Math.min(box.minX, p.x);
    box.minY = Math.min(box.minY, p.y);
    box.maxX = Math.max(box.maxX, p.x);
    box.maxY = Math.max(box.maxY, p.y);
  }
  return Number.isFinite(box.minX + box.minY + box.maxX + box.maxY) ? box : null;
}

export function union(a: Box | null, b: Box | null): Box | null {
  if (!a || !b) return a ?? b;
  return { minX: Math.min(a.minX, b.minX), minY: Math.min(a.minY, b.minY), maxX: Math.max(a.maxX, b.maxX), maxY: Math.max(a.maxY, b.maxY) };
}

export function transformBox(m: Matrix, box: Box | null): Box | null {
  if (!box) return null;
  return boxOf([
    apply(m, { x: box.minX, y: box.minY }),
    apply(m, { x: box.maxX, y: box.minY }),
    apply(m, { x: box.minX, y: box.maxY }),
    apply(m, { x: box.maxX, y: box.maxY }),
  ]);
}

const rad = (degrees: number) => (degrees * Math.PI) / 180;

// The canvas library's object matrix: translate to the centre, rotate, scale (with flips), skew.
export function objectMatrix(o: {
  center: Point; angle: number; scaleX: number; scaleY: number; flipX: boolean; flipY: boolean; skewX: number; skewY: number;
}): Matrix {
  const cos = Math.cos(rad(o.angle));
  const sin = Math.sin(rad(o.angle));
  let m: Matrix = [cos, sin, -sin, cos, o.center.x, o.center.y];
  m = multiply(m, [o.flipX ? -o.scaleX : o.scaleX, 0, 0, o.flipY ? -o.scaleY : o.scaleY, 0, 0]);
  if (o.skewX) m = multiply(m, [1, 0, Math.tan(rad(o.skewX)), 1, 0, 0]);
  if (o.skewY) m = multiply(m, [1, Math.tan(rad(o.skewY)), 0, 1, 0, 0]);
  return m;
}

export function rotateAround(p: Point, origin: Point, degrees: number): Point {
  const cos = Math.cos(rad(degrees));
  const sin = Math.sin(rad(degrees));
  const dx = p.x - origin.x;
  const dy = p.y - origin.y;
  return { x: origin.x + dx * cos - dy * sin, y: origin.y + dx * sin + dy * cos };
}
