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
  /** Whether the surface has been cleared and seeded for this stroke. */
  private started = false;
  /** Set when an earlier stroke still held the surface as this one began. */
  startedLate = false;
  /** Told when ink read back from the GPU has reached the raster, or the surface has come free. */
  onRead: () => void = () => {};

  constructor(
    private readonly kind: NaturalKind,
    private readonly view: TMat2D,
    width: number,
    canvasWidth: number,
    canvasHeight: number,
    dpr: number,
    private readonly colour: [number, number, number],
    private readonly seed: number,
    private readonly surface: NaturalSurface = sharedSurface(),
  ) {
    this.pixelRatio = canvasPixelRatio(dpr, canvasWidth, canvasHeight);
    this.weight = Math.max(0.75, width * view[0] * this.pixelRatio);
    this.canvas = document.createElement('canvas');
    this.canvas.width = Math.ceil(canvasWidth * this.pixelRatio);
    this.canvas.height = Math.ceil(canvasHeight * this.pixelRatio);
    if (surface.busy) this.startedLate = true;
    else this.start();
  }

  /** Whether the raster shows this stroke yet (until then the brush shows its vector line). */
  get begun(): boolean {
    return this.started;
  }

  private start(): void {
    this.surface.begin(this.canvas.width, this.canvas.height, this.seed);
    this.started = true;
  }

  add(sample: Sample): void {
    const [z, , , , x, y] = this.view;
    this.points.push({ ...sample, x: (sample.x * z + x) * this.pixelRatio, y: (sample.y * z + y) * this.pixelRatio });
  }

  private get drawn(): boolean {
    return this.points.length < 2 || (this.started && this.rendered >= this.points.length);
  }

  /**
   * Renders the samples added since the last frame (with the one before them, to join up) and reads
   * the area back once the GPU is done with it, without holding the thread. While the surface is
   * taken (an earlier stroke's final render, this stroke's last read), the samples wait for it.
   */
  frame(): void {
    if (this.drawn) return;
    if (this.surface.busy) {
      void this.surface.whenFree().then(() => this.onRead());
      return;
    }
    if (!this.started) this.start();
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
    void this.surface
      .exclusive(async () => {
        const grey = await this.surface.read(left, top, right - left, bottom - top);
        putGrey(grey, this.canvas, this.colour, left, top, right - left, bottom - top);
        this.dirty = union(this.dirty, { left, top, right, bottom });
      })
      .then(
        () => this.onRead(),
        (error: unknown) => console.warn('Live raster preview unavailable:', error),
      );
  }

  /** Renders what is left and resolves once all of it has reached the raster. */
  async finish(): Promise<void> {
    while (!this.drawn || this.surface.busy) {
      await this.surface.whenFree();
      this.frame();
    }
  }

  takeDirty(): PaintedBounds | null {
    const dirty = this.dirty;
    this.dirty = null;
    return dirty;
  }
}
