// Renders pencil and watercolor strokes with p5.brush on WebGL2 and turns the grey result into
// the stroke colour with alpha (255 − luminance).
import { PENCIL_BRUSH, WET_BRUSH } from './natural-brushes';
import { NaturalSurface, library, loadBrushLibrary, sharedSurface } from './natural-surface';
import type { Sample } from './sample';

export type NaturalKind = 'pencil' | 'watercolor';

export const randomSeed = (): number => 1 + Math.floor(Math.random() * 2147483646);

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

/**
 * Loads p5.brush and, once the page is idle, draws a dab with each brush on the shared surface at
 * the size the live previews need (width × height pixels): compiling the library's shaders takes
 * long under software GL, and the first stroke should not wait for it.
 */
export function prepareNaturalBrushes(width: number, height: number): Promise<void> {
  return loadBrushLibrary().then(() => {
    const warm = (): void => {
      if (!NaturalSurface.cold) return;
      const surface = sharedSurface();
      void surface
        .exclusive(async () => {
          surface.begin(width, height, 1);
          for (const kind of ['pencil', 'watercolor'] as const) drawNaturalSegment(surface.canvas, kind, [{ x: 20, y: 32 }, { x: 44, y: 32 }], 4);
          await surface.read(0, 0, 1, 1);
        })
        .catch((error: unknown) => console.warn('Natural-media brushes unavailable:', error));
    };
    if ('requestIdleCallback' in window) requestIdleCallback(warm, { timeout: 2000 });
    else setTimeout(warm, 200);
  });
}

/** Pixels converted per slice, so that a large stroke leaves frames in between. */
const SLICE_PIXELS = 1 << 18;

const nextTask = (): Promise<void> => new Promise((done) => setTimeout(done, 0));

/**
 * Renders a whole stroke into the top-left width × height pixels of the surface and returns the
 * coloured result in a canvas of its own. The thread is free while the GPU works and between
 * slices of the colour conversion.
 */
export async function renderNatural(
  surface: NaturalSurface,
  kind: NaturalKind,
  samples: readonly Sample[],
  weight: number,
  colour: [number, number, number],
  seed: number,
  width: number,
  height: number,
): Promise<HTMLCanvasElement> {
  const grey = await surface.exclusive(async () => {
    surface.begin(width, height, seed);
    drawNaturalSegment(surface.canvas, kind, samples, weight);
    return surface.read(0, 0, width, height);
  });
  const out = document.createElement('canvas');
  out.width = width;
  out.height = height;
  const rows = Math.max(1, Math.floor(SLICE_PIXELS / width));
  for (let top = 0; top < height; top += rows) {
    if (top) await nextTask();
    const h = Math.min(rows, height - top);
    // Rows come bottom-up: image rows top .. top + h are the buffer's rows height − top − h .. height − top.
    putGrey(grey.subarray((height - top - h) * width * 4, (height - top) * width * 4), out, colour, 0, top, width, h);
  }
  return out;
}

/** Puts grey rows (stored bottom-up) into `out` at (x, y) as the stroke colour with alpha 255 − luminance. */
export function putGrey(grey: Uint8Array, out: HTMLCanvasElement, [r, g, b]: [number, number, number], x: number, y: number, w: number, h: number): void {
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
