// Fabric objects of finished strokes, with the custom keys of the document format.
import { Circle, FabricImage, Path } from 'fabric';
import type { BrushKind } from './brushes';
import { BRUSHES, ERASER_COLOUR } from './brushes';
import type { FountainShape } from './fountain-outline';
import type { PathCommand } from './normal-path';
import { pngDataUrl } from './png-encoding';

export interface StrokeStyle {
  colour: string;
  token: string | null;
  width: number;
}

const strokeKeys = (kind: BrushKind, style: StrokeStyle) => ({
  sketchloomKind: 'stroke',
  sketchloomBrushKind: kind,
  sketchloomColor: style.colour,
  sketchloomBaseWidth: style.width,
  ...(style.token ? { sketchloomColorToken: style.token } : {}),
});

// Fabric's Path takes its commands as parsed segments; the plain arrays are the same shape.
const pathOf = (commands: PathCommand[], options: Record<string, unknown>): Path =>
  new Path(commands as unknown as ConstructorParameters<typeof Path>[0], options);

export function normalStroke(path: PathCommand[], style: StrokeStyle): Path {
  const object = pathOf(path, {
    fill: null,
    stroke: style.colour,
    strokeWidth: style.width,
    strokeLineCap: 'round',
    strokeLineJoin: 'round',
  });
  return Object.assign(object, strokeKeys('normal', style));
}

export function fountainStroke(shape: FountainShape, style: StrokeStyle): Path | Circle {
  const object =
    shape.kind === 'dot'
      ? new Circle({ left: shape.x, top: shape.y, radius: shape.radius, originX: 'center', originY: 'center', fill: style.colour, strokeWidth: 0, stroke: null })
      : pathOf(shape.path, { fill: style.colour, stroke: null, strokeWidth: 0 });
  return Object.assign(object, strokeKeys('fountain', style));
}

/** The vector fallback of a raster brush: a plain path in the brush's live colour and width. */
export function fallbackStroke(kind: BrushKind, path: PathCommand[], style: StrokeStyle, liveColour: string): Path {
  const object = pathOf(path, {
    fill: null,
    stroke: liveColour,
    strokeWidth: style.width * BRUSHES[kind].widthFactor,
    strokeLineCap: kind === 'marker' ? 'square' : 'round',
    strokeLineJoin: 'round',
  });
  return Object.assign(object, strokeKeys(kind, style));
}

/**
 * A rasterised stroke placed at its scene top-left, scaled back to scene units. It shows the raster
 * (a canvas of its own) for good; the PNG that the file keeps is encoded off the page's thread,
 * and until it is ready the object's JSON encodes the raster itself.
 */
export function rasterStroke(
  kind: BrushKind,
  raster: HTMLCanvasElement,
  left: number,
  top: number,
  scale: number,
  style: StrokeStyle,
): FabricImage {
  const image = new FabricImage(raster, { left, top, originX: 'left', originY: 'top', scaleX: scale, scaleY: scale, objectCaching: false });
  keepPng(image, raster);
  return Object.assign(image, strokeKeys(kind, style));
}

/** Lets the image's source read as the raster's PNG once encoded, without swapping what it shows. */
function keepPng(image: FabricImage, raster: HTMLCanvasElement): void {
  let png: string | null = null;
  const source = image.getSrc.bind(image);
  // Filters draw into a canvas of their own; only the raster itself has this PNG.
  const read = (filtered?: boolean): unknown => (filtered ? image.getElement() : (image as unknown as { _originalElement: unknown })._originalElement);
  image.getSrc = (filtered?: boolean) => (read(filtered) === raster && png) || source(filtered);
  pngDataUrl(raster).then(
    (url) => {
      png = url;
    },
    (error: unknown) => console.warn('Stroke kept as its raster:', error),
  );
}

export function eraserStroke(path: PathCommand[], width: number): Path {
  const object = pathOf(path, {
    fill: null,
    stroke: ERASER_COLOUR,
    strokeWidth: width * BRUSHES.eraser.widthFactor,
    strokeLineCap: 'round',
    strokeLineJoin: 'round',
    globalCompositeOperation: 'destination-out',
    selectable: false,
    evented: false,
  });
  return object;
}

/** The live colour of a brush: the colour at the brush's preview alpha. */
export function liveColour(colour: string, alpha: number, parse: (c: string) => [number, number, number]): string {
  if (alpha >= 1) return colour;
  const [r, g, b] = parse(colour);
  return `rgba(${r}, ${g}, ${b}, ${alpha})`;
}
