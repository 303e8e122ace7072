// Widening a freehand outline (a filled polygon around the stroke's centre line): each pair of
// opposite points (i, n−1−i) is scaled about its midpoint by new width / old width.
export interface XY {
  x: number;
  y: number;
}

/** The width an outline was drawn at: the average distance between opposite points. */
export function outlineWidth(points: readonly XY[]): number {
  const n = points.length;
  let sum = 0;
  let pairs = 0;
  for (let i = 0; i < Math.floor(n / 2); i++) {
    const a = points[i] as XY;
    const b = points[n - 1 - i] as XY;
    sum += Math.hypot(a.x - b.x, a.y - b.y);
    pairs += 1;
  }
  return pairs ? sum / pairs : 0;
}

export function widenOutline(points: readonly XY[], newWidth: number, oldWidth: number): XY[] {
  const n = points.length;
  if (n < 4 || !(oldWidth > 0)) return points.map((p) => ({ ...p }));
  const factor = newWidth / oldWidth;
  const result = points.map((p) => ({ ...p }));
  for (let i = 0; i < Math.floor(n / 2); i++) {
    const a = points[i] as XY;
    const b = points[n - 1 - i] as XY;
    const mid = { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
    result[i] = { x: mid.x + (a.x - mid.x) * factor, y: mid.y + (a.y - mid.y) * factor };
    result[n - 1 - i] = { x: mid.x + (b.x - mid.x) * factor, y: mid.y + (b.y - mid.y) * factor };
  }
  return result;
}
