// Free rectangles and ellipses: the dragged box and the shape drawn in it.
import { Ellipse, Rect } from 'fabric';
import type { DrawingStyle } from './host';

export type ShapeKind = 'rectangle' | 'ellipse';

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** The box from the press point to the pointer; with `square` both sides take the larger difference, towards the pointer. */
export function dragBox(start: { x: number; y: number }, pointer: { x: number; y: number }, square: boolean): Box {
  let dx = pointer.x - start.x;
  let dy = pointer.y - start.y;
  if (square) {
    const side = Math.max(Math.abs(dx), Math.abs(dy));
    dx = (dx < 0 ? -1 : 1) * side;
    dy = (dy < 0 ? -1 : 1) * side;
  }
  return { left: Math.min(start.x, start.x + dx), top: Math.min(start.y, start.y + dy), width: Math.abs(dx), height: Math.abs(dy) };
}

/** A shape whose largest side is under 3 units is dropped on release. */
export const keepsShape = (box: Box): boolean => Math.max(box.width, box.height) >= 3;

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
