// The two p5.brush definitions behind the pencil and the watercolor.
import type { TipSurface } from 'p5.brush/standalone';

export const PENCIL_BRUSH = 'sketchloom-soft-pencil';
export const WET_BRUSH = 'sketchloom-wet-brush';

export const softPencil = (): Record<string, unknown> => ({
  type: 'default',
  weight: 0.38,
  scatter: 0.22,
  sharpness: 0.45,
  grain: 14,
  opacity: 220,
  spacing: 0.09,
  pressure: { mode: 'gaussian', curve: [0.18, 0.22], min_max: [1.12, 0.85] },
  rotate: 'natural',
  noise: 0.1,
});

/** The 32-bit generator of the wet tip's blobs (the paper texture generator without its constant). */
export function* tipNumbers(state = 5370206): Generator<number, never> {
  let h = state >>> 0;
  for (;;) {
    h = Math.imul(h ^ (h >>> 15), h | 1) >>> 0;
    yield h / 4294967296;
  }
}

function wetTip(surface: TipSurface): void {
  const ctx = surface.drawingContext;
  const gradient = ctx.createRadialGradient(-3, -5, 2, 0, 0, 48);
  for (const [at, colour] of [[0, '#202020'], [0.45, '#4c4c4c'], [0.68, '#8a8a8a'], [0.78, '#6e6e6e'], [0.92, '#d8d8d8'], [1, '#fff']] as const) {
    gradient.addColorStop(at, colour);
  }
  ctx.fillStyle = gradient;
  ctx.beginPath();
  ctx.arc(0, 0, 49, 0, Math.PI * 2);
  ctx.fill();
  const u = tipNumbers();
  const next = (): number => u.next().value;
  for (let i = 0; i < 52; i++) {
    const angle = next() * Math.PI * 2;
    const radius = Math.sqrt(next()) * 36;
    const size = 2.5 + 10 * next();
    const grey = Math.round(34 + 110 * next());
    const alpha = 0.07 + 0.15 * next();
    ctx.fillStyle = `rgba(${grey}, ${grey}, ${grey}, ${alpha})`;
    ctx.beginPath();
    ctx.arc(Math.cos(angle) * radius, Math.sin(angle) * radius, size, 0, Math.PI * 2);
    ctx.fill();
  }
}

export const wetBrush = (): Record<string, unknown> => ({
  type: 'custom',
  weight: 4,
  scatter: 0.16,
  opacity: 16,
  spacing: 1.35,
  pressure: [0.82, 1.1, 0.76],
  rotate: 'random',
  markerTip: false,
  noise: 0.22,
  tip: wetTip,
});
