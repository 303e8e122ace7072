// Composes the preview picture: paper, then the objects bottom first; eraser strokes mask out
// what lies beneath them (never the paper). The frame is the drawing's extent plus a margin.
import { applyObjectPalette } from '../../web/src/palette/recolour';
import { Drawing } from './document';
import { Box } from './geometry';
import { paperSvg } from './paper';
import { Rec, num } from './record';
import { normaliseLabels } from './labels';
import { renderObject, unionAll } from './objects';
import { Defs, el, num as fmt } from './svg';

export interface Picture { svg: string; width: number; height: number }

const margin = 24;
const maxSide = 1600;
const maxScale = 2;
const emptyFrame: Box = { minX: 0, minY: 0, maxX: 480, maxY: 320 };

const isEraser = (r: Rec) => r.globalCompositeOperation === 'destination-out';

export function picture(drawing: Drawing): Picture {
  const defs = new Defs();
  // Smart colours as the editor shows them in its light appearance.
  for (const r of drawing.objects) applyObjectPalette(r, { appearance: 'light', paper: drawing.paper });
  const objects = normaliseLabels(drawing.objects);
  const rendered = objects.map((r) => ({ eraser: isEraser(r), record: r, ...renderObject(r, defs) }));
  const content = unionAll(rendered.filter((r) => !r.eraser).map((r) => r.box));
  const frame = content
    ? { minX: content.minX - margin, minY: content.minY - margin, maxX: content.maxX + margin, maxY: content.maxY + margin }
    : emptyFrame;
  const frameWidth = frame.maxX - frame.minX, frameHeight = frame.maxY - frame.minY;
  const scale = Math.min(maxScale, maxSide / Math.max(frameWidth, frameHeight));
  const width = Math.min(maxSide, Math.max(1, Math.round(frameWidth * scale)));
  const height = Math.min(maxSide, Math.max(1, Math.round(frameHeight * scale)));

  let layer = '';
  for (const item of rendered) {
    if (!item.eraser) {
      layer += item.svg;
      continue;
    }
    if (!layer) continue;
    const mask = defs.add((id) => el('mask', { id, maskUnits: 'userSpaceOnUse', x: frame.minX, y: frame.minY, width: frameWidth, height: frameHeight },
      el('rect', { x: frame.minX, y: frame.minY, width: frameWidth, height: frameHeight, fill: 'white' }) +
      renderObject({ ...item.record, stroke: 'black', fill: num(item.record, 'strokeWidth', 1) > 0 ? null : 'black' }, defs).svg));
    layer = el('g', { mask: `url(#${mask})` }, layer);
  }
  const paper = paperSvg(drawing.paper, frame, defs, 1 / scale);
  const svg =
    `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="${width}" height="${height}" ` +
    `viewBox="${fmt(frame.minX)} ${fmt(frame.minY)} ${fmt(frameWidth)} ${fmt(frameHeight)}" preserveAspectRatio="none">` +
    `<defs>${defs}</defs>${paper}${layer}</svg>`;
  return { svg, width, height };
}
