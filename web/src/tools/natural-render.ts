// Renders a pencil or watercolor stroke with p5.brush on WebGL2 and turns the grey result into
// the stroke colour with alpha (255 − luminance).
import * as brush from 'p5.brush/standalone';
import { PENCIL_BRUSH, WET_BRUSH, softPencil, wetBrush } from './natural-brushes';
import type { Sample } from './sample';

export type NaturalKind = 'pencil' | 'watercolor';

let registered = false;
const surfaces = new WeakMap<HTMLCanvasElement, HTMLCanvasElement>();

/** Throws when the canvas has no WebGL2 (tests force this to cover the vector fallback). */
export function webgl2(canvas: HTMLCanvasElement): WebGL2RenderingContext {
  const gl = canvas.getContext('webgl2', { premultipliedAlpha: true, preserveDrawingBuffer: true });
  if (!gl) throw new Error('WebGL2 is unavailable');
  return gl;
}

export const maxTextureSize = (canvas: HTMLCanvasElement): number =>
  webgl2(canvas).getParameter(webgl2(canvas).MAX_TEXTURE_SIZE) as number;

export const randomSeed = (): number => 1 + Math.floor(Math.random() * 2147483646);

/**
 * Draws the samples (raster coordinates) into the WebGL2 canvas at the given weight and leaves the
 * coloured result in the returned 2D canvas of the same size.
 */
export function renderNatural(
  gl: HTMLCanvasElement,
  kind: NaturalKind,
  samples: readonly Sample[],
  weight: number,
  colour: [number, number, number],
  seed: number,
): HTMLCanvasElement {
  webgl2(gl);
  brush.load(gl);
  if (!registered) {
    brush.add(PENCIL_BRUSH, softPencil());
    brush.add(WET_BRUSH, wetBrush());
    registered = true;
  }
  brush.seed(seed);
  brush.noiseSeed(seed);
  brush.clear('#ffffff');
  brush.noFill();
  brush.set(kind === 'pencil' ? PENCIL_BRUSH : WET_BRUSH, '#000000', weight);
  brush.beginShape(0);
  // The library's origin is the centre of its canvas.
  const cx = gl.width / 2;
  const cy = gl.height / 2;
  for (const s of samples) brush.vertex(s.x - cx, s.y - cy, s.pressure ?? 1);
  brush.endShape(false);
  brush.render();
  return greyToAlpha(gl, colour);
}

function greyToAlpha(source: HTMLCanvasElement, [r, g, b]: [number, number, number]): HTMLCanvasElement {
  let out = surfaces.get(source);
  if (!out) {
    out = document.createElement('canvas');
    surfaces.set(source, out);
  }
  out.width = source.width;
  out.height = source.height;
  const ctx = out.getContext('2d', { willReadFrequently: true })!;
  ctx.fillStyle = '#fff';
  ctx.fillRect(0, 0, out.width, out.height);
  ctx.drawImage(source, 0, 0);
  const image = ctx.getImageData(0, 0, out.width, out.height);
  const d = image.data;
  for (let i = 0; i < d.length; i += 4) {
    const alpha = 255 - (0.2126 * d[i]! + 0.7152 * d[i + 1]! + 0.0722 * d[i + 2]!);
    d[i] = r;
    d[i + 1] = g;
    d[i + 2] = b;
    d[i + 3] = Math.max(0, Math.round(alpha));
  }
  ctx.putImageData(image, 0, 0);
  return out;
}

/** A single-sample stroke gets a second sample a little to the right so that it leaves a mark. */
export function naturalSamples(samples: readonly Sample[], width: number): Sample[] {
  if (samples.length !== 1) return [...samples];
  const only = samples[0]!;
  return [only, { ...only, x: only.x + Math.max(0.15, 0.05 * width) }];
}
