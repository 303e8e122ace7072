// The WebGL2 canvas that p5.brush draws on. The library keeps one global target, and every load
// (even of the same canvas) compiles its shaders again, which under software GL costs hundreds of
// milliseconds. So the live previews and the final renders share one surface that only grows, and
// is loaded again only when it grows or another surface was loaded in between.
import type * as BrushLibrary from 'p5.brush/standalone';
import { PENCIL_BRUSH, WET_BRUSH, softPencil, wetBrush } from './natural-brushes';

let brush: typeof BrushLibrary | null = null;
let loading: Promise<void> | null = null;
let registered = false;
/** The surface the library draws on now, and the size it was loaded with. */
let current: { surface: NaturalSurface; width: number; height: number } | null = null;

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

export function library(): typeof BrushLibrary {
  if (brush) return brush;
  void loadBrushLibrary();
  throw new Error('The brush library is still loading');
}

/** Throws when the canvas has no WebGL2 (tests force this to cover the vector fallback). */
export function webgl2(canvas: HTMLCanvasElement): WebGL2RenderingContext {
  const gl = canvas.getContext('webgl2', { premultipliedAlpha: true, preserveDrawingBuffer: true });
  if (!gl) throw new Error('WebGL2 is unavailable');
  return gl;
}

export class NaturalSurface {
  constructor(readonly canvas: HTMLCanvasElement = document.createElement('canvas')) {}

  /** Whether no stroke has been drawn on any surface yet (the library's shaders are not compiled). */
  static get cold(): boolean {
    return current === null;
  }

  get gl(): WebGL2RenderingContext {
    return webgl2(this.canvas);
  }

  get maxTextureSize(): number {
    const gl = this.gl;
    return gl.getParameter(gl.MAX_TEXTURE_SIZE) as number;
  }

  /**
   * Makes this the library's target with room for width × height pixels at its top-left, seeds the
   * brush generators and clears to white. The library's origin is the centre of the whole surface.
   */
  begin(width: number, height: number, seed: number): void {
    const brush = library();
    const size = this.canvas;
    webgl2(size);
    if (current?.surface !== this || size.width < width || size.height < height) {
      if (size.width < width) size.width = width;
      if (size.height < height) size.height = height;
      brush.load(size);
      current = { surface: this, width: size.width, height: size.height };
    }
    if (!registered) {
      brush.add(PENCIL_BRUSH, softPencil());
      brush.add(WET_BRUSH, wetBrush());
      registered = true;
    }
    brush.seed(seed);
    brush.noiseSeed(seed);
    brush.clear('#ffffff');
  }

  /**
   * Reads an area of what has been drawn (grey, rows bottom-up) without holding the thread while the
   * GPU works: the pixels are copied into a buffer before anything drawn later (this call issues the
   * copy before it first yields), and handed over once a fence says they are there.
   */
  async read(x: number, y: number, w: number, h: number): Promise<Uint8Array> {
    const gl = this.gl;
    const grey = new Uint8Array(w * h * 4);
    const bottom = this.canvas.height - y - h;
    const buffer = gl.createBuffer();
    gl.bindBuffer(gl.PIXEL_PACK_BUFFER, buffer);
    gl.bufferData(gl.PIXEL_PACK_BUFFER, grey.byteLength, gl.STREAM_READ);
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.readPixels(x, bottom, w, h, gl.RGBA, gl.UNSIGNED_BYTE, 0);
    gl.bindBuffer(gl.PIXEL_PACK_BUFFER, null);
    const sync = gl.fenceSync(gl.SYNC_GPU_COMMANDS_COMPLETE, 0);
    gl.flush();
    try {
      while (sync && gl.getSyncParameter(sync, gl.SYNC_STATUS) !== gl.SIGNALED) {
        if (gl.isContextLost()) throw new Error('The WebGL context was lost');
        await new Promise((done) => setTimeout(done, 2));
      }
      gl.bindBuffer(gl.PIXEL_PACK_BUFFER, buffer);
      gl.getBufferSubData(gl.PIXEL_PACK_BUFFER, 0, grey);
      gl.bindBuffer(gl.PIXEL_PACK_BUFFER, null);
      return grey;
    } finally {
      if (sync) gl.deleteSync(sync);
      gl.deleteBuffer(buffer);
    }
  }
}

let shared: NaturalSurface | null = null;

/** The page's one surface for natural-media strokes. */
export const sharedSurface = (): NaturalSurface => (shared ??= new NaturalSurface());
