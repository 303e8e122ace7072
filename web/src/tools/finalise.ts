// Turns a recorded track into the object the stroke leaves on the canvas, per brush.
import type { FabricObject, TMat2D } from 'fabric';
import { BRUSHES, type StrokeKind } from './brushes';
import { fountainShape } from './fountain-outline';
import { MarkerPath } from './marker-path';
import { MarkerRaster, parseRgb } from './marker-raster';
import type { NaturalPreview } from './natural-preview';
import { type NaturalKind, naturalSamples, renderNatural } from './natural-render';
import { type NaturalSurface, loadBrushLibrary, sharedSurface } from './natural-surface';
import { type PathCommand, normalPath } from './normal-path';
import { canvasPixelRatio, naturalMargin, strokeRaster } from './raster-size';
import { type Sample, boundsOf, thinPoints } from './sample';
import { type StrokeStyle, eraserStroke, fallbackStroke, fountainStroke, liveColour, normalStroke, rasterStroke } from './stroke-objects';

export interface StrokeInput {
  kind: StrokeKind;
  /** Recorded samples in scene units. */
  samples: readonly Sample[];
  style: StrokeStyle;
  /** View transform while drawing. */
  view: TMat2D;
  /** Canvas size in CSS pixels. */
  canvasWidth: number;
  canvasHeight: number;
  devicePixelRatio: number;
  seed: number;
  /** The marker's live raster, reused when present. */
  marker?: MarkerStroke | null;
  /** The pencil's or watercolor's live preview, reused when present. */
  natural?: NaturalPreview | null;
  /** Where the natural-media brushes render; the page's shared surface unless given. */
  surface?: NaturalSurface;
}

/** The marker's raster and centre line while a stroke is drawn (screen space × pixel ratio). */
export class MarkerStroke {
  readonly raster: MarkerRaster;
  readonly path: MarkerPath;
  readonly pixelRatio: number;

  constructor(readonly view: TMat2D, width: number, canvasWidth: number, canvasHeight: number, dpr: number, colour: string) {
    this.pixelRatio = canvasPixelRatio(dpr, canvasWidth, canvasHeight);
    const markerWidth = width * 3.2 * view[0] * this.pixelRatio;
    this.raster = new MarkerRaster(Math.ceil(canvasWidth * this.pixelRatio), Math.ceil(canvasHeight * this.pixelRatio), markerWidth, this.pixelRatio, colour);
    this.path = new MarkerPath(markerWidth);
  }

  add(sample: Sample): void {
    const [z, , , , x, y] = this.view;
    for (const segment of this.path.add({ x: (sample.x * z + x) * this.pixelRatio, y: (sample.y * z + y) * this.pixelRatio })) {
      this.raster.paint(segment);
    }
  }

  finish(): void {
    for (const segment of this.path.finish()) this.raster.paint(segment);
  }
}

const thinned = (input: StrokeInput): Sample[] => thinPoints(input.samples, BRUSHES[input.kind].thinning, input.view[0]);

/** A path for the vector fallback; a single point becomes a tiny dash so that it stays visible. */
function fallbackPath(points: Sample[], width: number): PathCommand[] {
  return normalPath(points) ?? normalPath(naturalSamples(points.slice(0, 1), width))!;
}

async function markerObject(input: StrokeInput): Promise<FabricObject | null> {
  let stroke = input.marker;
  if (!stroke) {
    stroke = new MarkerStroke(input.view, input.style.width, input.canvasWidth, input.canvasHeight, input.devicePixelRatio, input.style.colour);
    for (const s of input.samples) stroke.add(s);
  }
  stroke.finish();
  const cut = stroke.raster.cutOut();
  if (!cut) return null;
  const [z, , , , x, y] = input.view;
  const r = stroke.pixelRatio;
  return rasterStroke('marker', cut.canvas, (cut.bounds.left / r - x) / z, (cut.bounds.top / r - y) / z, 1 / (r * z), input.style);
}

/** Cuts the stroke (its samples grown by the brush margin) out of the live preview raster. */
async function naturalFromPreview(input: StrokeInput, kind: NaturalKind, preview: NaturalPreview): Promise<FabricObject | null> {
  await preview.finish();
  const r = preview.pixelRatio;
  const [z, , , , x, y] = input.view;
  const bounds = boundsOf(naturalSamples(input.samples, input.style.width));
  const margin = naturalMargin(kind, input.style.width) * z;
  const raster = preview.canvas;
  const left = Math.max(0, Math.floor(((bounds.left * z + x) - margin) * r));
  const top = Math.max(0, Math.floor(((bounds.top * z + y) - margin) * r));
  const right = Math.min(raster.width, Math.ceil(((bounds.right * z + x) + margin) * r));
  const bottom = Math.min(raster.height, Math.ceil(((bounds.bottom * z + y) + margin) * r));
  if (right <= left || bottom <= top) return null;
  const cut = document.createElement('canvas');
  cut.width = right - left;
  cut.height = bottom - top;
  cut.getContext('2d')!.drawImage(raster, -left, -top);
  return rasterStroke(kind, cut, (left / r - x) / z, (top / r - y) / z, 1 / (r * z), input.style);
}

async function naturalObject(input: StrokeInput, kind: NaturalKind, points: Sample[]): Promise<FabricObject> {
  await loadBrushLibrary();
  const surface = input.surface ?? sharedSurface();
  const samples = naturalSamples(points, input.style.width);
  const raster = strokeRaster(boundsOf(samples), naturalMargin(kind, input.style.width), input.devicePixelRatio, surface.maxTextureSize);
  const r = raster.pixelRatio;
  const local = samples.map((s) => ({ ...s, x: (s.x - raster.left) * r, y: (s.y - raster.top) * r }));
  const weight = Math.max(0.75, input.style.width * r);
  const out = await renderNatural(surface, kind, local, weight, parseRgb(input.style.colour), input.seed, raster.width, raster.height);
  return rasterStroke(kind, out, raster.left, raster.top, 1 / r, input.style);
}

/** The finished object, or null when the stroke leaves nothing. */
export async function finaliseStroke(input: StrokeInput): Promise<FabricObject | null> {
  const { kind, style } = input;
  const points = thinned(input);
  if (!points.length) return null;
  switch (kind) {
    case 'normal': {
      const path = normalPath(points);
      return path && normalStroke(path, style);
    }
    case 'eraser': {
      const path = normalPath(points);
      return path && eraserStroke(path, style.width);
    }
    case 'fountain': {
      const shape = fountainShape(points, style.width);
      return shape && fountainStroke(shape, style);
    }
    case 'marker':
    case 'pencil':
    case 'watercolor':
      try {
        if (kind === 'marker') return await markerObject(input);
        // A tap leaves too little in the preview; it is rendered from its samples. The watercolor's
        // preview under WebKitGTK's software GL comes back too faint to stand for the final stroke.
        if (kind === 'pencil' && input.natural && input.samples.length > 1) return await naturalFromPreview(input, kind, input.natural);
        return await naturalObject(input, kind, points);
      } catch (error) {
        console.warn(`Raster ${kind} stroke drawn as a vector path:`, error);
        const colour = liveColour(style.colour, BRUSHES[kind].liveAlpha, parseRgb);
        return fallbackStroke(kind, fallbackPath(points, style.width), style, colour);
      }
  }
}
