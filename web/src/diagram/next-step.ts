// Where "next step" puts the new node: beside the current one on the port's side, centred on the
// port across the axis, walked past whatever already stands in the way.
import type { Anchor, Point } from './geometry';

export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

const GAP = 64;
const SIDE_MARGIN = 20;

/** The opposite port: 0↔2, 1↔3. */
export const oppositeAnchor = (anchor: Anchor): Anchor => ((anchor + 2) % 4) as Anchor;

/**
 * The centre of a new node of `size` placed from `current` (its bounding box) at `port` on the
 * side of `anchor`, past the `others` (bounding boxes of visible objects, connectors and labels
 * left out).
 */
export function nextStepCentre(current: Rect, port: Point, anchor: Anchor, size: { width: number; height: number }, others: readonly Rect[]): Point {
  const horizontal = anchor === 1 || anchor === 3;
  const sign = anchor === 1 || anchor === 2 ? 1 : -1;
  // Work along the axis in "forward" coordinates (negated when walking back).
  const along = (r: Rect) => {
    const [start, length] = horizontal ? [r.left, r.width] : [r.top, r.height];
    return sign > 0 ? { near: start, far: start + length } : { near: -(start + length), far: -start };
  };
  const cross = (r: Rect) => (horizontal ? { start: r.top, end: r.top + r.height } : { start: r.left, end: r.left + r.width });
  const newLength = horizontal ? size.width : size.height;
  const crossSize = horizontal ? size.height : size.width;
  const crossCentre = horizontal ? port.y : port.x;
  const span = { start: crossCentre - crossSize / 2 - SIDE_MARGIN, end: crossCentre + crossSize / 2 + SIDE_MARGIN };

  let edge = along(current).far + GAP;
  const inTheWay = others
    .filter((r) => {
      const c = cross(r);
      return c.end > span.start && c.start < span.end;
    })
    .map(along)
    .sort((a, b) => a.near - b.near);
  for (const o of inTheWay) {
    if (o.near >= edge + newLength + SIDE_MARGIN) break;
    edge = Math.max(edge, o.far + GAP);
  }
  const centreAlong = sign * (edge + newLength / 2);
  return horizontal ? { x: centreAlong, y: crossCentre } : { x: crossCentre, y: centreAlong };
}
