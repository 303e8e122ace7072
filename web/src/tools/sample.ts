// Pointer samples of a freehand stroke and the two ways points are dropped.
export interface Sample {
  x: number;
  y: number;
  /** Pen pressure 0..1 when the device reports it. */
  pressure?: number;
  /** Milliseconds (event time stamp). */
  time?: number;
}

const far = (a: Sample, b: Sample, distance: number): boolean => Math.hypot(a.x - b.x, a.y - b.y) >= distance;

/** While recording: whether a new sample is far enough (spacing / zoom scene units) from the last one. */
export function acceptsSample(samples: readonly Sample[], next: Sample, spacing: number, zoom: number): boolean {
  const last = samples[samples.length - 1];
  return !last || far(last, next, spacing / zoom);
}

/** Drops points closer than distance / zoom scene units to the last kept one; first and last are always kept. */
export function thinPoints<T extends Sample>(points: readonly T[], distance: number, zoom: number): T[] {
  if (points.length <= 2) return [...points];
  const limit = distance / zoom;
  const first = points[0]!;
  const last = points[points.length - 1]!;
  const kept: T[] = [first];
  for (let i = 1; i < points.length - 1; i++) {
    const p = points[i]!;
    if (far(kept[kept.length - 1]!, p, limit)) kept.push(p);
  }
  kept.push(last);
  return kept;
}

export interface Bounds {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export function boundsOf(points: readonly { x: number; y: number }[]): Bounds {
  const b = { left: Infinity, top: Infinity, right: -Infinity, bottom: -Infinity };
  for (const p of points) {
    b.left = Math.min(b.left, p.x);
    b.top = Math.min(b.top, p.y);
    b.right = Math.max(b.right, p.x);
    b.bottom = Math.max(b.bottom, p.y);
  }
  return b;
}
