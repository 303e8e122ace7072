// The frame capture of shows and of the automation bridge's state image: the current view with its
// paper, the objects, the stroke being drawn and the presenter's overlay, as a JPEG of at most
// 1280 × 720.
import type { Canvas } from 'fabric';
import type { ColourContext } from '../palette';
import { paintBackground } from '../palette/paint';
import { whileCapturing } from './capture';
import { dataUrlBase64, raster } from './encode';

export const FRAME_LIMIT = { width: 1280, height: 720 } as const;
const JPEG_QUALITY = 0.78;

export interface FrameSources {
  paper: ColourContext;
  /** The live-stroke layer while a pen stroke is being drawn. */
  liveStroke?: HTMLCanvasElement | null;
  /** The presenter tools' overlay, stretched over the frame. */
  overlay?: HTMLCanvasElement | null;
}

/** Frame scale for a canvas of CSS size width × height: never enlarged, at most 1280 × 720. */
export const frameScale = (width: number, height: number): number =>
  Math.min(1, FRAME_LIMIT.width / width, FRAME_LIMIT.height / height);

/** Base64 JPEG text without the data-URL prefix. */
export function audienceFrame(canvas: Canvas, sources: FrameSources): string {
  const e = frameScale(canvas.width, canvas.height);
  const layer = whileCapturing(() => canvas.toCanvasElement(e, { filter: (object) => !object.excludeFromExport }));
  const { width, height } = layer;
  const out = raster(width, height);
  const [zoom, , , , x, y] = canvas.viewportTransform;
  paintBackground(out.ctx, sources.paper, width, height, -x / zoom, -y / zoom, zoom * e);
  out.ctx.drawImage(layer, 0, 0);
  for (const extra of [sources.liveStroke, sources.overlay]) {
    if (extra && extra.width && extra.height) out.ctx.drawImage(extra, 0, 0, width, height);
  }
  return dataUrlBase64(out.canvas.toDataURL('image/jpeg', JPEG_QUALITY));
}
