// The box a free shape is dragged out in.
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
