// The fountain pen's filled outline: speed- and pressure-dependent radii, smoothed, refined.
import type { Sample } from './sample';
import type { PathCommand } from './normal-path';

const clamp = (v: number, lo: number, hi: number): number => Math.min(hi, Math.max(lo, v));
const r2 = (v: number): number => Math.round(v * 100) / 100;

export type FountainShape =
  | { kind: 'dot'; x: number; y: number; radius: number }
  | { kind: 'outline'; path: PathCommand[] };

export const fountainDotRadius = (width: number): number => width * 0.55;

function totalLength(samples: readonly Sample[]): number {
  let length = 0;
  for (let i = 1; i < samples.length; i++) {
    length += Math.hypot(samples[i]!.x - samples[i - 1]!.x, samples[i]!.y - samples[i - 1]!.y);
  }
  return length;
}

export function fountainRadii(samples: readonly Sample[], width: number): number[] {
  const radii = samples.map((s, i) => {
    let speed = 0;
    if (i > 0) {
      const prev = samples[i - 1]!;
      const dt = s.time !== undefined && prev.time !== undefined ? s.time - prev.time : 16;
      speed = Math.hypot(s.x - prev.x, s.y - prev.y) / Math.max(4, dt);
    }
    const c = clamp(1.18 - 0.42 * speed, 0.26, 1.18);
    const factor = s.pressure !== undefined ? (0.28 + 0.96 * s.pressure) * 0.72 + 0.28 * c : c;
    return (width / 2) * factor;
  });
  for (let i = 1; i < radii.length; i++) radii[i] = 0.65 * radii[i - 1]! + 0.35 * radii[i]!;
  for (let i = radii.length - 2; i >= 0; i--) radii[i] = 0.65 * radii[i + 1]! + 0.35 * radii[i]!;
  return radii;
}

interface Centre {
  x: number;
  y: number;
  r: number;
}

function refine(samples: readonly Sample[], radii: readonly number[]): Centre[] {
  const points = samples.map((s, i) => ({ x: s.x, y: s.y, r: radii[i]! }));
  if (points.length < 3) return points;
  const at = (a: Centre, b: Centre, t: number): Centre => ({
    x: a.x + (b.x - a.x) * t,
    y: a.y + (b.y - a.y) * t,
    r: a.r + (b.r - a.r) * t,
  });
  const out: Centre[] = [points[0]!];
  const pairs = points.length - 1;
  for (let i = 0; i < pairs; i++) {
    const a = points[i]!;
    const b = points[i + 1]!;
    if (i > 0) out.push(at(a, b, 0.25));
    if (i < pairs - 1) out.push(at(a, b, 0.75));
  }
  out.push(points[points.length - 1]!);
  return out;
}

/** Quadratic segments through the midpoints of a side, starting at its first point. */
function alongSide(path: PathCommand[], side: readonly { x: number; y: number }[]): void {
  for (let i = 1; i < side.length; i++) {
    const p = side[i - 1]!;
    const q = side[i]!;
    path.push(['Q', r2(p.x), r2(p.y), r2((p.x + q.x) / 2), r2((p.y + q.y) / 2)]);
  }
  const last = side[side.length - 1]!;
  path.push(['L', r2(last.x), r2(last.y)]);
}

export function fountainShape(samples: readonly Sample[], width: number): FountainShape | null {
  const first = samples[0];
  if (!first) return null;
  if (samples.length < 2 || totalLength(samples) < 0.5) {
    return { kind: 'dot', x: r2(first.x), y: r2(first.y), radius: r2(fountainDotRadius(width)) };
  }
  const centres = refine(samples, fountainRadii(samples, width));
  const left: { x: number; y: number }[] = [];
  const right: { x: number; y: number }[] = [];
  centres.forEach((c, i) => {
    const prev = centres[Math.max(0, i - 1)]!;
    const next = centres[Math.min(centres.length - 1, i + 1)]!;
    const dx = next.x - prev.x;
    const dy = next.y - prev.y;
    const length = Math.hypot(dx, dy) || 1;
    const nx = -dy / length;
    const ny = dx / length;
    left.push({ x: c.x + nx * c.r, y: c.y + ny * c.r });
    right.push({ x: c.x - nx * c.r, y: c.y - ny * c.r });
  });
  const startR = Math.max(0.2, centres[0]!.r);
  const endR = Math.max(0.2, centres[centres.length - 1]!.r);
  const path: PathCommand[] = [['M', r2(right[0]!.x), r2(right[0]!.y)]];
  path.push(['A', r2(startR), r2(startR), 0, 0, 0, r2(left[0]!.x), r2(left[0]!.y)]);
  alongSide(path, left);
  const lastRight = right[right.length - 1]!;
  path.push(['A', r2(endR), r2(endR), 0, 0, 0, r2(lastRight.x), r2(lastRight.y)]);
  alongSide(path, [...right].reverse());
  path.push(['Z']);
  return { kind: 'outline', path };
}
