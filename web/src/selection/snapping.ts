// Alignment snapping while objects are dragged: per axis the moving box's start, centre and end
// are matched with the same three lines of every candidate box. The pair snapped on the previous
// move stays while it is within 10/zoom; otherwise the closest pair within 6/zoom wins.
export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

export type Axis = 'x' | 'y';

export interface SnapPair {
  candidate: number;
  anchor: number;
  line: number;
}

export interface AxisSnap {
  delta: number;
  /** The snapped coordinate, where the guide is drawn. */
  at: number;
  pair: SnapPair;
}

export const STICK_DISTANCE = 10;
export const SNAP_DISTANCE = 6;

/** Start, centre and end of a box along an axis. */
export function linesOf(box: Box, axis: Axis): [number, number, number] {
  const start = axis === 'x' ? box.left : box.top;
  const size = axis === 'x' ? box.width : box.height;
  return [start, start + size / 2, start + size];
}

export function snapAxis(moving: Box, candidates: readonly Box[], axis: Axis, zoom: number, previous: SnapPair | null): AxisSnap | null {
  const anchors = linesOf(moving, axis);
  const pairAt = (pair: SnapPair): AxisSnap | null => {
    const box = candidates[pair.candidate];
    if (!box) return null;
    const at = linesOf(box, axis)[pair.line] as number;
    return { delta: at - (anchors[pair.anchor] as number), at, pair };
  };
  if (previous) {
    const kept = pairAt(previous);
    if (kept && Math.abs(kept.delta) <= STICK_DISTANCE / zoom) return kept;
  }
  let best: AxisSnap | null = null;
  candidates.forEach((box, candidate) => {
    const lines = linesOf(box, axis);
    for (let anchor = 0; anchor < 3; anchor++) {
      for (let line = 0; line < 3; line++) {
        const delta = (lines[line] as number) - (anchors[anchor] as number);
        if (Math.abs(delta) <= SNAP_DISTANCE / zoom && (!best || Math.abs(delta) < Math.abs(best.delta)))
          best = { delta, at: lines[line] as number, pair: { candidate, anchor, line } };
      }
    }
  });
  return best;
}

export interface Guide {
  axis: Axis;
  at: number;
  from: number;
  to: number;
}

/** The guide for a snapped axis: at the snapped coordinate, spanning both boxes plus 12/zoom. */
export function guideFor(axis: Axis, at: number, moving: Box, target: Box, zoom: number): Guide {
  const cross: Axis = axis === 'x' ? 'y' : 'x';
  const [a] = linesOf(moving, cross);
  const [b] = linesOf(target, cross);
  const ends = [linesOf(moving, cross)[2], linesOf(target, cross)[2]];
  return { axis, at, from: Math.min(a, b) - 12 / zoom, to: Math.max(...ends) + 12 / zoom };
}
