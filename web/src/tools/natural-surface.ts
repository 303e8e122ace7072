// The WebGL2 canvas that p5.brush draws on. The library keeps one global target, and every load
// (even of the same canvas) compiles its shaders again, which under software GL costs hundreds of
// milliseconds. So the live previews and the final renders share one surface that only grows, and
// is loaded again only when it grows or another surface was loaded in between. Renders and reads
// wait for the GPU between their calls instead of holding the thread, one job at a time.
import type * as BrushLibrary from 'p5.brush/standalone';
import { PENCIL_BRUSH, WET_BRUSH, softPencil, wetBrush } from './natural-brushes';

let brush: typeof BrushLibrary | null = null;
let loading: Promise<void> | null = null;
let registered = false;
/** The surface the library draws on now. */
let current: NaturalSurface | null = null;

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
  if (!answering.has(gl)) answerLocally(gl);
  return gl;
}

const answering = new WeakSet<WebGL2RenderingContext>();

/**
 * WebKit answers `isEnabled` and the viewport query from the GPU process, after every command
 * queued before them has run; p5.brush asks both on every render, which held the page's thread
 * while the GPU drew. The context answers them from the state it was last given instead.
 */
function answerLocally(gl: WebGL2RenderingContext): void {
  answering.add(gl);
  const enabled = new Map<GLenum, boolean>();
  let viewport = Int32Array.from(gl.getParameter(gl.VIEWPORT) as Int32Array);
  const { enable, disable, isEnabled, viewport: setViewport, getParameter } = gl;
  gl.enable = (cap) => {
    enabled.set(cap, true);
    enable.call(gl, cap);
  };
  gl.disable = (cap) => {
    enabled.set(cap, false);
    disable.call(gl, cap);
  };
  gl.isEnabled = (cap) => enabled.get(cap) ?? isEnabled.call(gl, cap);
  gl.viewport = (x, y, width, height) => {
    viewport = Int32Array.of(x, y, width, height);
    setViewport.call(gl, x, y, width, height);
  };
  gl.getParameter = (name) => (name === gl.VIEWPORT ? Int32Array.from(viewport) : getParameter.call(gl, name));
}

export class NaturalSurface {
  private queue: Promise<void> = Promise.resolve();
  private held = 0;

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
    const canvas = this.canvas;
    webgl2(canvas);
    if (current !== this || canvas.width < width || canvas.height < height) {
      // Setting a size, even the same one, reallocates the drawing buffer.
      if (canvas.width < width) canvas.width = width;
      if (canvas.height < height) canvas.height = height;
      brush.load(canvas);
      current = this;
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

  /** Whether a render or a read holds the surface, or waits to. */
  get busy(): boolean {
    return this.held > 0;
  }

  /**
   * Runs `job` alone on the surface, after the jobs queued before it. A job may wait for the GPU
   * part-way; meanwhile nothing else draws here, so what it reads is what it drew.
   */
  exclusive<T>(job: () => Promise<T>): Promise<T> {
    this.held += 1;
    const run = this.queue.then(job).finally(() => {
      this.held -= 1;
    });
    this.queue = run.then(
      () => undefined,
      () => undefined,
    );
    return run;
  }

  /** Resolves once the jobs queued so far are done. */
  whenFree(): Promise<void> {
    return this.queue;
  }

  /**
   * Reads an area of what has been drawn (grey, rows bottom-up), from inside a job, without holding
   * the thread while the GPU works: WebKit holds it in any read of the drawing, even into a buffer,
   * until the GPU has caught up, so the read waits for a fence first.
   */
  async read(x: number, y: number, w: number, h: number): Promise<Uint8Array> {
    const gl = this.gl;
    const buffer = gl.createBuffer();
    const grey = new Uint8Array(w * h * 4);
    try {
      await this.finished(gl);
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      gl.bindBuffer(gl.PIXEL_PACK_BUFFER, buffer);
      gl.bufferData(gl.PIXEL_PACK_BUFFER, grey.byteLength, gl.STREAM_READ);
      gl.readPixels(x, this.canvas.height - y - h, w, h, gl.RGBA, gl.UNSIGNED_BYTE, 0);
      gl.bindBuffer(gl.PIXEL_PACK_BUFFER, null);
      await this.finished(gl);
      gl.bindBuffer(gl.PIXEL_PACK_BUFFER, buffer);
      gl.getBufferSubData(gl.PIXEL_PACK_BUFFER, 0, grey);
      return grey;
    } finally {
      gl.bindBuffer(gl.PIXEL_PACK_BUFFER, null);
      gl.deleteBuffer(buffer);
    }
  }

  /** Resolves once the GPU has done everything issued so far, checking between tasks. */
  private async finished(gl: WebGL2RenderingContext): Promise<void> {
    const sync = gl.fenceSync(gl.SYNC_GPU_COMMANDS_COMPLETE, 0);
    gl.flush();
    if (!sync) return;
    try {
      while (gl.getSyncParameter(sync, gl.SYNC_STATUS) !== gl.SIGNALED) {
        if (gl.isContextLost()) throw new Error('The WebGL context was lost');
        await new Promise((done) => setTimeout(done, 2));
      }
    } finally {
      gl.deleteSync(sync);
    }
  }
}

let shared: NaturalSurface | null = null;

/** The page's one surface for natural-media strokes. */
export const sharedSurface = (): NaturalSurface => (shared ??= new NaturalSurface());
