// Draws the presenter's stroke in progress on an audience page with the editor's own brushes:
// marker, pencil and watercolor on a raster that grows as points arrive, fountain as its filled
// outline, everything else (and any raster failure) as a smooth vector line.
import type { TMat2D } from 'fabric';
import type { LiveStroke, StrokePoint } from '../scene/packet';
import { BRUSHES } from '../tools/brushes';
import { MarkerStroke } from '../tools/finalise';
import { fountainShape } from '../tools/fountain-outline';
import { parseRgb } from '../tools/marker-raster';
import { NaturalPreview } from '../tools/natural-preview';
import { brushLibraryLoaded, loadBrushLibrary } from '../tools/natural-surface';

const RASTER_KINDS = new Set(['marker', 'pencil', 'watercolor']);

interface Raster {
  key: string;
  added: number;
  marker: MarkerStroke | null;
  natural: NaturalPreview | null;
}

export class Ink {
  private raster: Raster | null = null;

  /** `changed` is told when ink read back from the GPU has reached the raster, to draw again. */
  constructor(private readonly changed: () => void = () => {}) {}

  /** A raster failure turns this page to the vector line until the cache is discarded. */
  private fallback = false;

  /** Drops the raster so that it is rebuilt from the first point (the stroke was rewound or replaced). */
  discard(): void {
    this.raster = null;
    this.fallback = false;
  }

  /**
   * Draws the stroke on a context whose transform maps CSS pixels of the stage; `view` maps scene
   * points to those pixels, `size` is the stage in CSS pixels and `ratio` its backing scale.
   */
  draw(ctx: CanvasRenderingContext2D, stroke: LiveStroke, view: TMat2D, size: { width: number; height: number }, ratio: number): void {
    // Until p5.brush is evaluated (a moment after the first natural stroke asks), the line stands in.
    const waiting = (stroke.kind === 'pencil' || stroke.kind === 'watercolor') && !brushLibraryLoaded();
    if (waiting) void loadBrushLibrary();
    if (RASTER_KINDS.has(stroke.kind) && !this.fallback && !waiting) {
      try {
        const canvas = this.rasterOf(stroke, view, size, ratio);
        ctx.save();
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.drawImage(canvas, 0, 0, ctx.canvas.width, ctx.canvas.height);
        ctx.restore();
        return;
      } catch (error) {
        console.warn('Live raster stroke unavailable:', error);
        this.fallback = true;
        this.raster = null;
      }
    }
    ctx.save();
    ctx.transform(...view);
    if (stroke.kind === 'fountain') drawFountain(ctx, stroke);
    else drawLine(ctx, stroke);
    ctx.restore();
  }

  private rasterOf(stroke: LiveStroke, view: TMat2D, size: { width: number; height: number }, ratio: number): HTMLCanvasElement {
    const key = JSON.stringify([stroke.id, stroke.kind, size.width, size.height, ratio, view]);
    if (this.raster?.key !== key) {
      const marker = stroke.kind === 'marker' ? new MarkerStroke(view, stroke.width, size.width, size.height, ratio, stroke.color) : null;
      const natural = marker
        ? null
        : new NaturalPreview(stroke.kind as 'pencil' | 'watercolor', view, stroke.width, size.width, size.height, ratio, parseRgb(stroke.color), stroke.seed ?? 1);
      if (natural) natural.onRead = this.changed;
      this.raster = { key, added: 0, marker, natural };
    }
    const raster = this.raster;
    for (const point of stroke.points.slice(raster.added)) {
      raster.marker?.add(point);
      raster.natural?.add(point);
    }
    raster.added = stroke.points.length;
    raster.natural?.frame();
    return raster.marker ? raster.marker.raster.canvas : raster.natural!.canvas;
  }
}

function drawFountain(ctx: CanvasRenderingContext2D, stroke: LiveStroke): void {
  const shape = fountainShape(stroke.points, stroke.width);
  ctx.fillStyle = stroke.color;
  ctx.beginPath();
  if (shape?.kind === 'dot') {
    ctx.arc(shape.x, shape.y, shape.radius, 0, Math.PI * 2);
    ctx.fill();
  } else if (shape) {
    ctx.fill(new Path2D(shape.path.map((c) => c.join(' ')).join(' ')));
  }
}

/** A quadratic curve through the midpoints of successive points, in the brush's live look. */
function drawLine(ctx: CanvasRenderingContext2D, stroke: LiveStroke): void {
  const eraser = stroke.kind === 'eraser';
  const spec = BRUSHES[stroke.kind] ?? BRUSHES.normal;
  ctx.globalCompositeOperation = eraser ? 'destination-out' : 'source-over';
  ctx.strokeStyle = eraser ? '#000' : stroke.color;
  ctx.globalAlpha = eraser ? 1 : spec.liveAlpha;
  ctx.lineWidth = stroke.width * (eraser ? 1 : spec.widthFactor);
  ctx.lineCap = stroke.kind === 'marker' ? 'square' : 'round';
  ctx.lineJoin = 'round';
  const points: StrokePoint[] = stroke.points.length === 1 ? [stroke.points[0]!, { ...stroke.points[0]!, x: stroke.points[0]!.x + 0.001 }] : stroke.points;
  ctx.beginPath();
  ctx.moveTo(points[0]!.x, points[0]!.y);
  for (let i = 1; i < points.length; i++) {
    const [p, q] = [points[i - 1]!, points[i]!];
    ctx.quadraticCurveTo(p.x, p.y, (p.x + q.x) / 2, (p.y + q.y) / 2);
  }
  ctx.lineTo(points[points.length - 1]!.x, points[points.length - 1]!.y);
  ctx.stroke();
}
