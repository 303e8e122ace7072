// Pixel ratios and size limits of the raster brushes.
import type { Bounds } from './sample';

export const RASTER_TOO_LARGE = 'Natural-media stroke exceeds the supported raster size.';
export const TEXTURE_TOO_SMALL = 'Natural-media stroke exceeds the available WebGL texture size.';

/** Pixel ratio of a full-canvas raster (marker strokes, live previews), in screen space. */
export function canvasPixelRatio(devicePixelRatio: number, width: number, height: number): number {
  return Math.max(0.5, Math.min(2, devicePixelRatio, 4096 / Math.max(1, width, height)));
}

export interface StrokeRaster {
  /** Scene position of the raster's top-left corner. */
  left: number;
  top: number;
  /** Raster size in pixels. */
  width: number;
  height: number;
  pixelRatio: number;
}

/** The stroke-sized raster of a natural-media stroke: the bounds grown by the margin, in scene units. */
export function strokeRaster(bounds: Bounds, margin: number, devicePixelRatio: number, maxSide = 4096): StrokeRaster {
  const left = Math.floor(bounds.left - margin);
  const top = Math.floor(bounds.top - margin);
  const sceneWidth = Math.ceil(bounds.right + margin) - left;
  const sceneHeight = Math.ceil(bounds.bottom + margin) - top;
  const longest = Math.max(sceneWidth, sceneHeight);
  if (longest > 8192) throw new Error(RASTER_TOO_LARGE);
  const pixelRatio = Math.min(Math.min(2, Math.max(1, devicePixelRatio)), Math.min(4096, maxSide) / longest);
  if (pixelRatio < 0.5) throw new Error(TEXTURE_TOO_SMALL);
  return {
    left,
    top,
    width: Math.max(1, Math.ceil(sceneWidth * pixelRatio)),
    height: Math.max(1, Math.ceil(sceneHeight * pixelRatio)),
    pixelRatio,
  };
}

export const naturalMargin = (kind: 'pencil' | 'watercolor', width: number): number =>
  kind === 'watercolor' ? Math.max(24, 6 * width) : Math.max(16, 3.5 * width);
