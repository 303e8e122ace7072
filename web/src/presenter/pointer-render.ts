// Draws the presenter's laser or spotlight. The same drawing runs on the presenter's overlay and
// on every audience page, so all of them show exactly the same picture.
import type { PointerState, TrailPoint } from '../scene/packet';

export const LASER_COLOURS = {
  sky: [14, 165, 233],
  emerald: [16, 185, 129],
  amber: [245, 158, 11],
  violet: [139, 92, 246],
  coral: [244, 63, 94],
  rainbow: null,
} as const satisfies Record<string, readonly [number, number, number] | null>;

export type LaserColour = keyof typeof LASER_COLOURS;
export const LASER_COLOUR_IDS = Object.keys(LASER_COLOURS) as LaserColour[];
export const isLaserColour = (value: unknown): value is LaserColour =>
  typeof value === 'string' && Object.hasOwn(LASER_COLOURS, value);

export const TRAIL_LIFETIME_MS = 480;
const CORNER_RADIUS = 18;
const STEP = 3;
const MAX_PIECES = 64;
const HEAD_RADIUS = 16;
const SPOTLIGHT_DIM = 'rgba(10, 12, 16, 0.58)';

interface PathPoint extends TrailPoint {
  /** Arc length from the start of the trail. */
  s: number;
}

const distance = (a: { x: number; y: number }, b: { x: number; y: number }) => Math.hypot(b.x - a.x, b.y - a.y);

/** The trail as a dense polyline: straight runs cut into small pieces, corners rounded. */
export function smoothTrail(trail: readonly TrailPoint[]): PathPoint[] {
  if (!trail.length) return [];
  const out: PathPoint[] = [{ ...trail[0]!, s: 0 }];
  const end = () => out[out.length - 1]!;
  const push = (p: TrailPoint) => out.push({ x: p.x, y: p.y, t: p.t, s: end().s + distance(end(), p) });
  const lerp = (a: TrailPoint, b: TrailPoint, k: number): TrailPoint =>
    ({ x: a.x + (b.x - a.x) * k, y: a.y + (b.y - a.y) * k, t: a.t + (b.t - a.t) * k });
  const runTo = (target: TrailPoint) => {
    const from = end();
    const pieces = Math.min(MAX_PIECES, Math.ceil(distance(from, target) / STEP));
    for (let i = 1; i <= pieces; i++) push(lerp(from, target, i / pieces));
  };
  for (let i = 1; i < trail.length - 1; i++) {
    const [a, p, b] = [trail[i - 1]!, trail[i]!, trail[i + 1]!];
    const [ap, pb] = [distance(a, p), distance(p, b)];
    if (!ap || !pb) continue;
    const c = Math.min(ap / 2, CORNER_RADIUS);
    const d = Math.min(pb / 2, CORNER_RADIUS);
    const start = lerp(p, a, c / ap);
    const stop = lerp(p, b, d / pb);
    runTo(start);
    const steps = Math.max(2, Math.ceil((c + d) / STEP));
    for (let k = 1; k <= steps; k++) {
      const u = k / steps;
      const [w0, w1, w2] = [(1 - u) * (1 - u), 2 * u * (1 - u), u * u];
      push({ x: w0 * start.x + w1 * p.x + w2 * stop.x, y: w0 * start.y + w1 * p.y + w2 * stop.y, t: w0 * start.t + w1 * p.t + w2 * stop.t });
    }
  }
  if (trail.length > 1) runTo(trail[trail.length - 1]!);
  return out;
}

/** The laser colour at arc length `at` of a trail `length` long, as a CSS colour. */
export function laserColour(id: string, alpha: number, at: number, length: number, now: number): string {
  const rgb = isLaserColour(id) ? LASER_COLOURS[id] : LASER_COLOURS.sky;
  if (!rgb) {
    const hue = ((((at / Math.max(120, length)) * 300 - now * 0.14) % 360) + 360) % 360;
    return `hsla(${hue.toFixed(1)}, 95%, 60%, ${alpha.toFixed(3)})`;
  }
  return `rgba(${rgb[0]}, ${rgb[1]}, ${rgb[2]}, ${alpha.toFixed(3)})`;
}

function drawSpotlight(ctx: CanvasRenderingContext2D, width: number, height: number, state: PointerState): void {
  ctx.fillStyle = SPOTLIGHT_DIM;
  ctx.fillRect(0, 0, width, height);
  if (!state.pointer) return;
  const { x, y } = state.pointer;
  const hole = ctx.createRadialGradient(x, y, 0, x, y, state.radius);
  hole.addColorStop(0, 'rgba(0, 0, 0, 1)');
  hole.addColorStop(0.62, 'rgba(0, 0, 0, 1)');
  hole.addColorStop(1, 'rgba(0, 0, 0, 0)');
  ctx.save();
  ctx.globalCompositeOperation = 'destination-out';
  ctx.fillStyle = hole;
  ctx.beginPath();
  ctx.arc(x, y, state.radius, 0, Math.PI * 2);
  ctx.fill();
  ctx.restore();
}

function drawLaser(ctx: CanvasRenderingContext2D, state: PointerState): void {
  const path = smoothTrail(state.trail);
  const length = path.length ? path[path.length - 1]!.s : 0;
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  const fades = path.slice(1).map((r) => {
    const g = Math.max(0, 1 - (state.now - r.t) / TRAIL_LIFETIME_MS);
    return { g, m: g * g * (3 - 2 * g) };
  });
  const pass = (style: (i: number) => { colour: string; width: number } | null) => {
    for (let i = 1; i < path.length; i++) {
      const look = style(i - 1);
      if (!look) continue;
      ctx.strokeStyle = look.colour;
      ctx.lineWidth = look.width;
      ctx.beginPath();
      ctx.moveTo(path[i - 1]!.x, path[i - 1]!.y);
      ctx.lineTo(path[i]!.x, path[i]!.y);
      ctx.stroke();
    }
  };
  const colourAt = (i: number, alpha: number) => laserColour(state.color, alpha, path[i + 1]!.s, length, state.now);
  pass((i) => (fades[i]!.m <= 0.01 ? null : { colour: colourAt(i, fades[i]!.m * 0.2), width: Math.max(1.5, fades[i]!.m * 13) }));
  pass((i) => (fades[i]!.m <= 0.01 ? null : { colour: colourAt(i, fades[i]!.m * 0.9), width: Math.max(0.8, fades[i]!.m * 6.4) }));
  pass((i) => {
    const k = (fades[i]!.g - 0.42) / 0.58;
    return fades[i]!.g > 0.42 ? { colour: `rgba(255, 255, 255, ${(k * 0.85).toFixed(3)})`, width: Math.max(0.6, k * 2.3) } : null;
  });
  if (!state.pointer) return;
  const { x, y } = state.pointer;
  const head = ctx.createRadialGradient(x, y, 0.5, x, y, HEAD_RADIUS);
  head.addColorStop(0, 'rgba(255, 255, 255, 0.98)');
  head.addColorStop(0.26, laserColour(state.color, 0.92, length, length, state.now));
  head.addColorStop(1, laserColour(state.color, 0, length, length, state.now));
  ctx.fillStyle = head;
  ctx.beginPath();
  ctx.arc(x, y, HEAD_RADIUS, 0, Math.PI * 2);
  ctx.fill();
}

/** Clears the area and draws the state (nothing when it is null). */
export function drawPointer(ctx: CanvasRenderingContext2D, width: number, height: number, state: PointerState | null): void {
  ctx.clearRect(0, 0, width, height);
  if (!state) return;
  ctx.save();
  if (state.mode === 'spotlight') drawSpotlight(ctx, width, height, state);
  else drawLaser(ctx, state);
  ctx.restore();
}
