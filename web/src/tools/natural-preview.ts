// Live preview of a pencil or watercolor stroke: p5.brush on the shared surface (screen space ×
// pixel ratio), drawing only the samples not yet rendered, once per frame; the grey result is
// turned into colour with alpha inside the changed area only, in a raster of the preview's own.
import type { TMat2D } from 'fabric';
import { type NaturalKind, drawNaturalSegment, putGrey } from './natural-render';
import { type NaturalSurface, sharedSurface } from './natural-surface';
import { type PaintedBounds, union } from './marker-raster';
import { canvasPixelRatio } from './raster-size';
import type { Sample } from './sample';

export class NaturalPreview {
  readonly canvas: HTMLCanvasElement;
  readonly pixelRatio: number;
  private readonly weight: number;
  private readonly points: Sample[] = [];
  private rendered = 0;
  private dirty: PaintedBounds | null = null;
  /** Areas still being read back, applied in the order they were drawn. */
  private reading: Promise<void> = Promise.resolve();
  /** Told when an area read back has reached the raster. */
  onRead: () => void = () => {};

  constructor(
    private readonly kind: NaturalKind,
    private readonly view: TMat2D,
    width: number,
    canvasWidth: number,
    canvasHeight: number,
    dpr: number,
    private readonly colour: [number, number, number],
    seed: number,
    private readonly surface: NaturalSurface = sharedSurface(),
  ) {
    this.pixelRatio = canvasPixelRatio(dpr, canvasWidth, canvasHeight);
    this.weight = Math.max(0.75, width * view[0] * this.pixelRatio);
    this.canvas = document.createElement('canvas');
    this.canvas.width = Math.ceil(canvasWidth * this.pixelRatio);
    this.canvas.height = Math.ceil(canvasHeight * this.pixelRatio);
    surface.begin(this.canvas.width, this.canvas.height, seed);
  }

  add(sample: Sample): void {
    const [z, , , , x, y] = this.view;
    this.points.push({ ...sample, x: (sample.x * z + x) * this.pixelRatio, y: (sample.y * z + y) * this.pixelRatio });
  }

  /**
   * Renders the samples added since the last frame (with the one before them, to join up). The
   * area is read back once the GPU is done with it, without holding the thread: a read that waits
   * stalls behind whatever else the GPU has queued (an earlier stroke's final render, a repaint).
   */
  frame(): void {
    if (this.points.length < 2 || this.rendered >= this.points.length) return;
    const from = Math.max(0, this.rendered - 1);
    const part = this.points.slice(from);
    drawNaturalSegment(this.surface.canvas, this.kind, part, this.weight);
    this.rendered = this.points.length;
    const reach = this.weight * 4 + 8;
    const xs = part.map((p) => p.x);
    const ys = part.map((p) => p.y);
    const left = Math.max(0, Math.floor(Math.min(...xs) - reach));
    const top = Math.max(0, Math.floor(Math.min(...ys) - reach));
    const right = Math.min(this.canvas.width, Math.ceil(Math.max(...xs) + reach));
    const bottom = Math.min(this.canvas.height, Math.ceil(Math.max(...ys) + reach));
    if (right <= left || bottom <= top) return;
    // Issued now, so that it reads this stroke's pixels whatever is drawn on the surface later.
    const grey = this.surface.read(left, top, right - left, bottom - top);
    this.reading = this.reading.then(async () => {
      putGrey(await grey, this.canvas, this.colour, left, top, right - left, bottom - top);
      this.dirty = union(this.dirty, { left, top, right, bottom });
      this.onRead();
    });
  }

  /** Renders what is left and resolves once every area has reached the raster. */
  async finish(): Promise<void> {
    this.frame();
    await this.reading;
  }

  takeDirty(): PaintedBounds | null {
    const dirty = this.dirty;
    this.dirty = null;
    return dirty;
  }
}
