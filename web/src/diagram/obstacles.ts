// The obstacles of one routing pass in a uniform bucket grid, so that a segment is only tested
// against the boxes near it. The area a route's queries looked at can be recorded: the route
// depends on the boxes meeting that area and on nothing else.
import { type Box, type Point, boxesMeet, segmentCrosses } from './geometry';

const CELL = 256;

export class Obstacles {
  private readonly buckets = new Map<number, number[]>();
  private recording = false;
  private looked: Box | null = null;

  constructor(readonly all: readonly Box[]) {
    all.forEach((box, i) => {
      for (const key of this.keys(box)) {
        const list = this.buckets.get(key);
        if (list) list.push(i);
        else this.buckets.set(key, [i]);
      }
    });
  }

  private *keys(box: Box): Generator<number> {
    const [x0, x1] = [Math.floor(box.left / CELL), Math.floor(box.right / CELL)];
    const [y0, y1] = [Math.floor(box.top / CELL), Math.floor(box.bottom / CELL)];
    for (let x = x0; x <= x1; x++) for (let y = y0; y <= y1; y++) yield x * 1_000_003 + y;
  }

  /** Runs `work` and hands back the hull of every area its queries looked at (null: none). */
  watch<T>(work: () => T): { result: T; area: Box | null } {
    const outer = [this.recording, this.looked] as const;
    [this.recording, this.looked] = [true, null];
    try {
      const result = work();
      return { result, area: this.looked };
    } finally {
      [this.recording, this.looked] = outer;
    }
  }

  /** The boxes meeting an area, coordinates in their original order, as text to compare. */
  signature(area: Box | null): string {
    if (!area) return '';
    const recording = this.recording;
    this.recording = false;
    try {
      return this.near(area).map((o) => `${o.left},${o.top},${o.right},${o.bottom}`).join(';');
    } finally {
      this.recording = recording;
    }
  }

  private look(area: Box): void {
    if (!this.recording) return;
    const l = this.looked;
    this.looked = l
      ? { left: Math.min(l.left, area.left), top: Math.min(l.top, area.top), right: Math.max(l.right, area.right), bottom: Math.max(l.bottom, area.bottom) }
      : { ...area };
  }

  /** The obstacles whose boxes meet a box, in their original order. */
  near(box: Box): Box[] {
    this.look(box);
    const seen = new Set<number>();
    for (const key of this.keys(box)) for (const i of this.buckets.get(key) ?? []) seen.add(i);
    return [...seen].sort((a, b) => a - b).map((i) => this.all[i] as Box).filter((o) => boxesMeet(o, box));
  }

  /** Whether a segment passes through any obstacle (except those `skip` accepts). */
  crosses(a: Point, b: Point, skip?: (box: Box) => boolean): boolean {
    const span = { left: Math.min(a.x, b.x), top: Math.min(a.y, b.y), right: Math.max(a.x, b.x), bottom: Math.max(a.y, b.y) };
    this.look(span);
    for (const key of this.keys(span)) {
      for (const i of this.buckets.get(key) ?? []) {
        const o = this.all[i] as Box;
        if ((!skip || !skip(o)) && segmentCrosses(a, b, o)) return true;
      }
    }
    return false;
  }

  /** Whether any segment of a polyline passes through an obstacle. */
  crossesPath(points: readonly Point[]): boolean {
    for (let i = 1; i < points.length; i++) if (this.crosses(points[i - 1] as Point, points[i] as Point)) return true;
    return false;
  }
}
