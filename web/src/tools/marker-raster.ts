// The marker's stroke raster: chisel-nib stamps on a scratch raster, composited so that only
// crossings at a distance darken. Raster space is screen space × pixel ratio.
import { type Point, type Segment, compositeMarkerPixel, markerNib } from './marker-path';

export interface PaintedBounds {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export class MarkerRaster {
  readonly canvas: HTMLCanvasElement;
  private readonly context: CanvasRenderingContext2D;
  private readonly scratch: CanvasRenderingContext2D;
  private readonly state: { alpha: Float32Array; coverage: Float32Array; position: Float32Array };
  private readonly rgb: [number, number, number];
  private readonly nib: ReturnType<typeof markerNib>;
  painted: PaintedBounds | null = null;
  /** Area changed since the last `takeDirty()`. */
  private dirty: PaintedBounds | null = null;

  constructor(
    readonly width: number,
    readonly height: number,
    private readonly markerWidth: number,
    pixelRatio: number,
    colour: string,
  ) {
    this.canvas = document.createElement('canvas');
    this.canvas.width = width;
    this.canvas.height = height;
    this.context = this.canvas.getContext('2d', { willReadFrequently: true })!;
    const scratch = document.createElement('canvas');
    scratch.width = width;
    scratch.height = height;
    this.scratch = scratch.getContext('2d', { willReadFrequently: true })!;
    const size = width * height;
    this.state = { alpha: new Float32Array(size), coverage: new Float32Array(size), position: new Float32Array(size).fill(NaN) };
    this.rgb = parseRgb(colour);
    this.nib = markerNib(markerWidth, pixelRatio);
  }

  paint(segment: Segment): void {
    const { from, to } = segment;
    const reach = this.nib.halfLength + this.nib.thickness / 2 + 2;
    const x0 = Math.max(0, Math.floor(Math.min(from.x, to.x) - reach));
    const y0 = Math.max(0, Math.floor(Math.min(from.y, to.y) - reach));
    const x1 = Math.min(this.width, Math.ceil(Math.max(from.x, to.x) + reach));
    const y1 = Math.min(this.height, Math.ceil(Math.max(from.y, to.y) + reach));
    if (x1 <= x0 || y1 <= y0) return;
    const w = x1 - x0;
    const h = y1 - y0;
    this.stamp(from, to, x0, y0, w, h);
    const cover = this.scratch.getImageData(x0, y0, w, h).data;
    const out = this.context.getImageData(x0, y0, w, h);
    const dx = to.x - from.x;
    const dy = to.y - from.y;
    const length = Math.hypot(dx, dy);
    const [r, g, b] = this.rgb;
    for (let y = 0; y < h; y++) {
      for (let x = 0; x < w; x++) {
        const i = (y * w + x) * 4;
        const a = cover[i + 3]! / 255;
        if (a <= 0) continue;
        const px = x0 + x + 0.5;
        const py = y0 + y + 0.5;
        const t = length ? Math.min(1, Math.max(0, ((px - from.x) * dx + (py - from.y) * dy) / (length * length))) : 0;
        const index = (y0 + y) * this.width + x0 + x;
        compositeMarkerPixel(this.state, index, a, segment.start + t * length, this.markerWidth);
        out.data[i] = r;
        out.data[i + 1] = g;
        out.data[i + 2] = b;
        out.data[i + 3] = Math.round(this.state.alpha[index]! * 255);
        this.grow(x0 + x, y0 + y);
      }
    }
    this.context.putImageData(out, x0, y0);
    this.dirty = union(this.dirty, { left: x0, top: y0, right: x1, bottom: y1 });
  }

  takeDirty(): PaintedBounds | null {
    const dirty = this.dirty;
    this.dirty = null;
    return dirty;
  }

  /** The painted area as its own canvas (null when nothing was painted). */
  cutOut(): { canvas: HTMLCanvasElement; bounds: PaintedBounds } | null {
    const b = this.painted;
    if (!b) return null;
    const canvas = document.createElement('canvas');
    canvas.width = b.right - b.left;
    canvas.height = b.bottom - b.top;
    canvas.getContext('2d')!.drawImage(this.canvas, -b.left, -b.top);
    return { canvas, bounds: b };
  }

  private stamp(from: Point, to: Point, x0: number, y0: number, w: number, h: number): void {
    const ctx = this.scratch;
    ctx.clearRect(x0, y0, w, h);
    ctx.save();
    ctx.beginPath();
    ctx.rect(x0, y0, w, h);
    ctx.clip();
    ctx.strokeStyle = '#fff';
    ctx.lineWidth = this.nib.thickness;
    ctx.lineCap = 'round';
    const ux = Math.cos(this.nib.angle) * this.nib.halfLength;
    const uy = Math.sin(this.nib.angle) * this.nib.halfLength;
    const step = Math.max(1, this.nib.thickness / 4);
    const length = Math.hypot(to.x - from.x, to.y - from.y);
    const count = Math.max(1, Math.ceil(length / step));
    ctx.beginPath();
    for (let i = 0; i <= count; i++) {
      const t = i / count;
      const cx = from.x + (to.x - from.x) * t;
      const cy = from.y + (to.y - from.y) * t;
      ctx.moveTo(cx - ux, cy - uy);
      ctx.lineTo(cx + ux, cy + uy);
    }
    ctx.stroke();
    ctx.restore();
  }

  private grow(x: number, y: number): void {
    const b = this.painted;
    if (!b) {
      this.painted = { left: x, top: y, right: x + 1, bottom: y + 1 };
      return;
    }
    if (x < b.left) b.left = x;
    if (y < b.top) b.top = y;
    if (x + 1 > b.right) b.right = x + 1;
    if (y + 1 > b.bottom) b.bottom = y + 1;
  }
}

export function union(a: PaintedBounds | null, b: PaintedBounds): PaintedBounds {
  if (!a) return { ...b };
  return { left: Math.min(a.left, b.left), top: Math.min(a.top, b.top), right: Math.max(a.right, b.right), bottom: Math.max(a.bottom, b.bottom) };
}

/** An opaque CSS colour as RGB, resolved by the canvas itself. */
export function parseRgb(colour: string): [number, number, number] {
  const ctx = document.createElement('canvas').getContext('2d')!;
  ctx.fillStyle = colour;
  const value = ctx.fillStyle;
  if (value.startsWith('#')) {
    const n = Number.parseInt(value.slice(1, 7), 16);
    return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
  }
  const m = /(\d+(?:\.\d+)?)\D+(\d+(?:\.\d+)?)\D+(\d+(?:\.\d+)?)/.exec(value);
  return m ? [Number(m[1]), Number(m[2]), Number(m[3])] : [0, 0, 0];
}
