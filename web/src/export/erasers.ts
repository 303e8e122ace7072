// Eraser strokes in vector exports. On the canvas an eraser is a path drawn with "destination-out",
// which SVG cannot say: written as it is, it would show as a dark stroke. Instead, everything below
// an eraser is masked by it (white region, black stroke), so the vector output erases as the
// canvas does.
import type { Canvas, FabricObject } from 'fabric';
import type { Region } from './region';

export const isEraser = (object: FabricObject): boolean => object.globalCompositeOperation === 'destination-out';

const black = (markup: string): string => markup.replace(/stroke: [^;"]+/g, 'stroke: rgb(0,0,0)');

/** The objects' markup with every eraser masking what lies below it. */
export function maskedMarkup(objects: readonly FabricObject[], region: Region): string {
  const box = `x="${region.left}" y="${region.top}" width="${region.width}" height="${region.height}"`;
  let body = '';
  let count = 0;
  for (const object of objects) {
    if (!isEraser(object)) {
      body += object.toSVG();
      continue;
    }
    const id = `eraser-${++count}`;
    body = `<mask id="${id}" maskUnits="userSpaceOnUse" ${box}><rect ${box} fill="#ffffff"/>${black(object.toSVG())}</mask>`
      + `<g mask="url(#${id})">${body}</g>\n`;
  }
  return body;
}

/**
 * Whether the canvas library's document can take masked markup in place of its objects: only a
 * canvas without a clip path or overlay, where the objects are the last thing before the end.
 */
export const canMask = (canvas: Canvas, objects: readonly FabricObject[]): boolean =>
  objects.some(isEraser) && !canvas.clipPath && !canvas.overlayColor && !canvas.overlayImage;
