// Free rectangles and ellipses: the dragged box and the shape drawn in it.
import { Ellipse, Rect } from 'fabric';
import type { DrawingStyle } from './host';
import type { Box, ShapeKind } from './shape-box';

export function createShape(kind: ShapeKind, box: Box, style: DrawingStyle): Rect | Ellipse {
  const options = {
    originX: 'left' as const,
    originY: 'top' as const,
    left: box.left,
    top: box.top,
    stroke: style.outlineHidden ? null : style.colour,
    strokeWidth: style.width,
    fill: style.fill === 'transparent' ? '' : style.fill,
    strokeUniform: false,
  };
  const shape = kind === 'rectangle'
    ? new Rect({ ...options, width: box.width, height: box.height })
    : new Ellipse({ ...options, rx: box.width / 2, ry: box.height / 2 });
  return Object.assign(shape, { sketchloomKind: 'shape', sketchloomColorToken: style.outlineHidden ? null : style.token });
}

export function resizeShape(shape: Rect | Ellipse, box: Box): void {
  if (shape instanceof Ellipse) shape.set({ left: box.left, top: box.top, rx: box.width / 2, ry: box.height / 2 });
  else shape.set({ left: box.left, top: box.top, width: box.width, height: box.height });
  shape.setCoords();
}
