// The marker's centre line: quadratic pieces between sample midpoints, cut into straight segments.
export interface Point {
  x: number;
  y: number;
}
export interface Segment {
  from: Point;
  to: Point;
  /** Path length at `from`. */
  start: number;
}

const mid = (a: Point, b: Point): Point => ({ x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 });
const dist = (a: Point, b: Point): number => Math.hypot(a.x - b.x, a.y - b.y);

/** Builds segments as raster-space samples arrive; M is the marker width in raster pixels. */
export class MarkerPath {
  private samples: Point[] = [];
  private cursor: Point | null = null;
  private length = 0;

  constructor(private readonly markerWidth: number) {}

  /** Segments of the piece that the new sample completes. */
  add(sample: Point): Segment[] {
    this.samples.push(sample);
    const n = this.samples.length;
    if (n === 1) {
      this.cursor = sample;
      return [];
    }
    const control = this.samples[n - 2]!;
    return this.piece(control, mid(control, sample));
  }

  /** The last segment, from the last midpoint to the last sample. */
  finish(): Segment[] {
    const last = this.samples[this.samples.length - 1];
    if (!last || !this.cursor) return [];
    if (this.samples.length === 1) return [{ from: last, to: last, start: 0 }];
    return this.emit([last]);
  }

  private piece(control: Point, end: Point): Segment[] {
    const start = this.cursor!;
    const span = Math.max(dist(start, end), dist(start, control) + dist(control, end));
    const count = Math.min(12, Math.max(1, Math.ceil(span / Math.max(3, 0.25 * this.markerWidth))));
    const points: Point[] = [];
    for (let i = 1; i <= count; i++) {
      const t = i / count;
      const u = 1 - t;
      points.push({
        x: u * u * start.x + 2 * u * t * control.x + t * t * end.x,
        y: u * u * start.y + 2 * u * t * control.y + t * t * end.y,
      });
    }
    return this.emit(points);
  }

  private emit(points: Point[]): Segment[] {
    const out: Segment[] = [];
    for (const to of points) {
      const from = this.cursor!;
      out.push({ from, to, start: this.length });
      this.length += dist(from, to);
      this.cursor = to;
    }
    return out;
  }
}

/** Nib of marker width M at pixel ratio r: thickness and half-length along the fixed −36° angle. */
export function markerNib(markerWidth: number, pixelRatio: number): { thickness: number; halfLength: number; angle: number } {
  const thickness = Math.max(2 * pixelRatio, 0.36 * markerWidth);
  return { thickness, halfLength: Math.max(0, (markerWidth - thickness) / 2), angle: -Math.PI / 5 };
}

/**
 * Composites one coverage value into a pixel. Within 3 M of path length since the pixel was last
 * painted, coverage only grows to the stronger layer; beyond that, layers stack (a darker crossing).
 */
export function compositeMarkerPixel(
  state: { alpha: Float32Array; coverage: Float32Array; position: Float32Array },
  index: number,
  a: number,
  position: number,
  markerWidth: number,
): void {
  const layer = 0.32 * a;
  const old = state.alpha[index]!;
  const lastAt = state.position[index]!;
  if (Number.isNaN(lastAt) || position - lastAt > 3 * markerWidth) {
    state.alpha[index] = layer + old * (1 - layer);
    state.coverage[index] = layer;
  } else {
    const previous = state.coverage[index]!;
    if (layer > previous) {
      const under = previous < 1 ? (old - previous) / (1 - previous) : 0;
      state.alpha[index] = layer + Math.max(0, under) * (1 - layer);
      state.coverage[index] = layer;
    }
  }
  state.position[index] = position;
}
