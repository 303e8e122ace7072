// Live preview of a pencil or watercolor stroke: p5.brush on a full-canvas WebGL2 raster (screen
// space × pixel ratio), drawing only the samples not yet rendered, once per frame; the grey result
// is turned into colour with alpha inside the changed area only.
import type { TMat2D } from 'fabric';
import { type NaturalKind, beginNatural, drawNaturalSegment, greyToAlphaRect } from './natural-render';
import { type PaintedBounds, union } from './marker-raster';
import { canvasPixelRatio } from './raster-size';
import type { Sample } from './sample';

let surface: { gl: HTMLCanvasElement; out: HTMLCanvasElement } | null = null;

export class NaturalPreview {
  readonly canvas: HTMLCanvasElement;
  private readonly gl: HTMLCanvasElement;
  readonly pixelRatio: number;
  private readonly weight: number;
  private readonly points: Sample[] = [];
  private rendered = 0;
  private dirty: PaintedBounds | null = null;

  constructor(
    private readonly kind: NaturalKind,
    private readonly view: TMat2D,
    width: number,
    canvasWidth: number,
    canvasHeight: number,
    dpr: number,
    private readonly colour: [number, number, number],
    seed: number,
  ) {
    this.pixelRatio = canvasPixelRatio(dpr, canvasWidth, canvasHeight);
    this.weight = Math.max(0.75, width * view[0] * this.pixelRatio);
    surface ??= { gl: document.createElement('canvas'), out: document.createElement('canvas') };
    const w = Math.ceil(canvasWidth * this.pixelRatio);
    const h = Math.ceil(canvasHeight * this.pixelRatio);
    for (const c of [surface.gl, surface.out]) {
      if (c.width !== w) c.width = w;
      if (c.height !== h) c.height = h;
    }
    this.gl = surface.gl;
    this.canvas = surface.out;
    this.canvas.getContext('2d')!.clearRect(0, 0, w, h);
    beginNatural(this.gl, seed);
  }

  add(sample: Sample): void {
    const [z, , , , x, y] = this.view;
    this.points.push({ ...sample, x: (sample.x * z + x) * this.pixelRatio, y: (sample.y * z + y) * this.pixelRatio });
  }

  /** Renders the samples added since the last frame (with the one before them, to join up). */
  frame(): void {
    if (this.points.length < 2 || this.rendered >= this.points.length) return;
    const from = Math.max(0, this.rendered - 1);
    const part = this.points.slice(from);
    drawNaturalSegment(this.gl, this.kind, part, this.weight);
    this.rendered = this.points.length;
    const reach = this.weight * 4 + 8;
    const xs = part.map((p) => p.x);
    const ys = part.map((p) => p.y);
    const area = {
      left: Math.max(0, Math.floor(Math.min(...xs) - reach)),
      top: Math.max(0, Math.floor(Math.min(...ys) - reach)),
      right: Math.min(this.canvas.width, Math.ceil(Math.max(...xs) + reach)),
      bottom: Math.min(this.canvas.height, Math.ceil(Math.max(...ys) + reach)),
    };
    greyToAlphaRect(this.gl, this.canvas, this.colour, area);
    this.dirty = union(this.dirty, area);
  }

  takeDirty(): PaintedBounds | null {
    const dirty = this.dirty;
    this.dirty = null;
    return dirty;
  }
}
