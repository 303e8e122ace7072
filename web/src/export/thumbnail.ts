// The small picture of a drawing for the recent list and the version history: the on-screen object
// layer (current view, no paper, no overlays) fitted into 320 × 200 and centred.
import type { Canvas } from 'fabric';
import { whileCapturing } from './capture';
import { raster, webpOrPngDataUrl } from './encode';

export const THUMBNAIL_SIZE = { width: 320, height: 200 } as const;
const WEBP_QUALITY = 0.65;

/**
 * A WebP (or, where the web view cannot encode WebP, PNG) data URL; null for an empty canvas or any
 * failure. `onScreen`, when given, holds at least every object the view shows: the others are not
 * even looked at.
 */
export function thumbnail(canvas: Canvas, onScreen?: ReadonlySet<object>): string | null {
  try {
    const { width, height } = canvas;
    if (!canvas.getObjects().length || !width || !height) return null;
    const scale = Math.min(THUMBNAIL_SIZE.width / width, THUMBNAIL_SIZE.height / height);
    const layer = whileCapturing(() =>
      canvas.toCanvasElement(scale, { filter: (object) => !object.excludeFromExport && (!onScreen || onScreen.has(object)) }));
    const out = raster(THUMBNAIL_SIZE.width, THUMBNAIL_SIZE.height);
    out.ctx.drawImage(layer, (THUMBNAIL_SIZE.width - layer.width) / 2, (THUMBNAIL_SIZE.height - layer.height) / 2);
    return webpOrPngDataUrl(out.canvas, WEBP_QUALITY);
  } catch {
    return null;
  }
}

/**
 * The same picture taken from what the object layer shows now, scaled down: nothing is drawn again,
 * so a large drawing's automatic version costs no frame. Null for an empty canvas or any failure.
 */
export function shownThumbnail(canvas: Canvas): string | null {
  try {
    const shown = canvas.lowerCanvasEl;
    if (!canvas.getObjects().length || !shown.width || !shown.height) return null;
    const scale = Math.min(THUMBNAIL_SIZE.width / shown.width, THUMBNAIL_SIZE.height / shown.height);
    const [width, height] = [Math.round(shown.width * scale), Math.round(shown.height * scale)];
    const out = raster(THUMBNAIL_SIZE.width, THUMBNAIL_SIZE.height);
    out.ctx.drawImage(shown, (THUMBNAIL_SIZE.width - width) / 2, (THUMBNAIL_SIZE.height - height) / 2, width, height);
    return webpOrPngDataUrl(out.canvas, WEBP_QUALITY);
  } catch {
    return null;
  }
}
