// Rendering the export region as a PNG raster (paper underneath unless transparent) or as SVG.
import type { Canvas } from 'fabric';
import type { ColourContext } from '../palette';
import { paintBackground } from '../palette/paint';
import { raster } from './encode';
import { canMask, maskedMarkup } from './erasers';
import { type ExportScope, type Region, withExportRegion } from './region';

export interface PngOptions {
  scale?: number;
  maxEdge?: number;
  transparent?: boolean;
}

/** The raster scale: the asked scale, unless the longer side would pass `maxEdge` pixels. */
export const exportScale = (region: Region, scale: number, maxEdge: number): number =>
  Math.min(scale, maxEdge / Math.max(region.width, region.height));

/** Whole pixels covering `units` at `scale` (a hair of float error does not add a pixel). */
const pixels = (units: number, scale: number): number => Math.max(1, Math.ceil(units * scale - 1e-6));

export function renderExportPng(canvas: Canvas, scope: ExportScope, paper: ColourContext, options: PngOptions = {}): HTMLCanvasElement | null {
  const { scale = 2, maxEdge = 8192, transparent = false } = options;
  return withExportRegion(canvas, scope, (region, objects) => {
    const s = exportScale(region, scale, maxEdge);
    const width = pixels(region.width, s);
    const height = pixels(region.height, s);
    const kept = new Set<object>(objects);
    const layer = canvas.toCanvasElement(s, {
      left: region.left,
      top: region.top,
      width: width / s,
      height: height / s,
      filter: (object) => kept.has(object),
    });
    if (transparent) return layer;
    const out = raster(width, height);
    paintBackground(out.ctx, paper, width, height, region.left, region.top, s);
    out.ctx.drawImage(layer, 0, 0);
    return out.canvas;
  });
}

export interface SvgExport {
  svg: string;
  region: Region;
}

/** The canvas library's SVG of the region: view box = region, width and height rounded up. */
export function renderExportSvgWithRegion(canvas: Canvas, scope: ExportScope): SvgExport | null {
  return withExportRegion(canvas, scope, (region, objects) => {
    const options = {
      viewBox: { x: region.left, y: region.top, width: region.width, height: region.height },
      width: String(Math.ceil(region.width - 1e-6)),
      height: String(Math.ceil(region.height - 1e-6)),
    };
    if (!canMask(canvas, objects)) return { region, svg: canvas.toSVG(options) };
    // The document without its objects, then the objects with their erasers as masks.
    const shown = objects.map((object) => object.excludeFromExport);
    objects.forEach((object) => (object.excludeFromExport = true));
    let frame: string;
    try {
      frame = canvas.toSVG(options);
    } finally {
      objects.forEach((object, i) => (object.excludeFromExport = shown[i]!));
    }
    const end = frame.lastIndexOf('</svg>');
    return { region, svg: frame.slice(0, end) + maskedMarkup(objects, region) + frame.slice(end) };
  });
}

export const renderExportSvg = (canvas: Canvas, scope: ExportScope): string | null =>
  renderExportSvgWithRegion(canvas, scope)?.svg ?? null;
