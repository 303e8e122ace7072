// Renders pencil and watercolor strokes with p5.brush on WebGL2 and turns the grey result into
// the stroke colour with alpha (255 − luminance).
import type * as BrushLibrary from 'p5.brush/standalone';
import { PENCIL_BRUSH, WET_BRUSH, softPencil, wetBrush } from './natural-brushes';
import type { Sample } from './sample';

export type NaturalKind = 'pencil' | 'watercolor';

let registered = false;
let brush: typeof BrushLibrary | null = null;
let loading: Promise<void> | null = null;

/**
 * Evaluates p5.brush, which start-up leaves out: only natural-media strokes need it. It sits in the
 * page's bundle, so it is ready a moment after the first call (choosing the brush makes that call).
 */
export function loadBrushLibrary(): Promise<void> {
  loading ??= import('p5.brush/standalone').then((library) => {
    brush = library;
  });
  return loading;
}

export const brushLibraryLoaded = (): boolean => brush !== null;

function library(): typeof BrushLibrary {
  if (brush) return brush;
  void loadBrushLibrary();
  throw new Error('The brush library is still loading');
}
const surfaces = new WeakMap<HTMLCanvasElement, HTMLCanvasElement>();

/** Throws when the canvas has no WebGL2 (tests force this to cover the vector fallback). */
export function webgl2(canvas: HTMLCanvasElement): WebGL2RenderingContext {
  const gl = canvas.getContext('webgl2', { premultipliedAlpha: true, preserveDrawingBuffer: true });
  if (!gl) throw new Error('WebGL2 is unavailable');
  return gl;
}

export const maxTextureSize = (canvas: HTMLCanvasElement): number => {
  const gl = webgl2(canvas);
  return gl.getParameter(gl.MAX_TEXTURE_SIZE) as number;
};

export const randomSeed = (): number => 1 + Math.floor(Math.random() * 2147483646);

/** Makes the WebGL2 canvas the library's target, seeds its generators and clears it to white. */
export function beginNatural(gl: HTMLCanvasElement, seed: number): void {
  const brush = library();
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
}

/** Draws samples (raster coordinates) as straight segments onto the current target. */
export function drawNaturalSegment(gl: HTMLCanvasElement, kind: NaturalKind, samples: readonly Sample[], weight: number): void {
  const brush = library();
  brush.noFill();
  brush.set(kind === 'pencil' ? PENCIL_BRUSH : WET_BRUSH, '#000000', weight);
  brush.beginShape(0);
  // The library's origin is the centre of its canvas.
  const cx = gl.width / 2;
  const cy = gl.height / 2;
  for (const s of samples) brush.vertex(s.x - cx, s.y - cy, s.pressure ?? 1);
  brush.endShape(false);
  brush.render();
}

/** Renders a whole stroke and returns the coloured result in a 2D canvas of the same size. */
export function renderNatural(
  gl: HTMLCanvasElement,
  kind: NaturalKind,
  samples: readonly Sample[],
  weight: number,
  colour: [number, number, number],
  seed: number,
): HTMLCanvasElement {
  beginNatural(gl, seed);
  drawNaturalSegment(gl, kind, samples, weight);
  let out = surfaces.get(gl);
  if (!out) {
    out = document.createElement('canvas');
    surfaces.set(gl, out);
  }
  out.width = gl.width;
  out.height = gl.height;
  greyToAlphaRect(gl, out, colour, { left: 0, top: 0, right: gl.width, bottom: gl.height });
  return out;
}

/** Copies an area of the rendered grey into `out` as the stroke colour with alpha 255 − luminance. */
export function greyToAlphaRect(
  source: HTMLCanvasElement,
  out: HTMLCanvasElement,
  [r, g, b]: [number, number, number],
  area: { left: number; top: number; right: number; bottom: number },
): void {
  const x = Math.max(0, Math.floor(area.left));
  const y = Math.max(0, Math.floor(area.top));
  const w = Math.min(source.width, Math.ceil(area.right)) - x;
  const h = Math.min(source.height, Math.ceil(area.bottom)) - y;
  if (w <= 0 || h <= 0) return;
  // Reading only the area from the framebuffer (bottom-up rows) avoids a whole-canvas readback.
  const gl = webgl2(source);
  const grey = new Uint8Array(w * h * 4);
  gl.bindFramebuffer(gl.FRAMEBUFFER, null);
  gl.readPixels(x, source.height - y - h, w, h, gl.RGBA, gl.UNSIGNED_BYTE, grey);
  const image = new ImageData(w, h);
  const d = image.data;
  for (let row = 0; row < h; row++) {
    const from = (h - 1 - row) * w * 4;
    const to = row * w * 4;
    for (let i = 0; i < w * 4; i += 4) {
      const alpha = 255 - (0.2126 * grey[from + i]! + 0.7152 * grey[from + i + 1]! + 0.0722 * grey[from + i + 2]!);
      d[to + i] = r;
      d[to + i + 1] = g;
      d[to + i + 2] = b;
      d[to + i + 3] = Math.max(0, Math.round(alpha));
    }
  }
  out.getContext('2d', { willReadFrequently: true })!.putImageData(image, x, y);
}

/** A single-sample stroke gets a second sample a little to the right so that it leaves a mark. */
export function naturalSamples(samples: readonly Sample[], width: number): Sample[] {
  if (samples.length !== 1) return [...samples];
  const only = samples[0]!;
  return [only, { ...only, x: only.x + Math.max(0.15, 0.05 * width) }];
}
