// What the native writer turns into a vector PDF: the SVG of the region with the paper underneath,
// drawn as the standard PNG draws it at scale 2.
import type { Canvas } from 'fabric';
import { TEXTURE_SIZE, isTexturedPaper, textureTile, type ColourContext } from '../palette';
import { raster } from './encode';
import { type TextureTile, paperSvg, underlay } from './paper-svg';
import type { ExportScope } from './region';
import { renderExportSvgWithRegion } from './render';

/** The scale of the standard PNG, whose paper the PDF matches (lines at least one of its pixels). */
const PAPER_SCALE = 2;

function texture(context: ColourContext): TextureTile | undefined {
  if (!isTexturedPaper(context.paper)) return undefined;
  const tile = raster(TEXTURE_SIZE, TEXTURE_SIZE);
  tile.ctx.putImageData(new ImageData(textureTile(context.paper, context.appearance), TEXTURE_SIZE, TEXTURE_SIZE), 0, 0);
  return { href: tile.canvas.toDataURL('image/png'), size: TEXTURE_SIZE / PAPER_SCALE };
}

export function renderExportPdfSvg(canvas: Canvas, scope: ExportScope, context: ColourContext): string | null {
  const exported = renderExportSvgWithRegion(canvas, scope);
  if (!exported) return null;
  return underlay(exported.svg, paperSvg(context, exported.region, 1 / PAPER_SCALE, texture(context)));
}
