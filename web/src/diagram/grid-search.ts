// The fallback router: a best-first search over the grid made of the stub points and the
// obstacles' edges, turning as little as it can. Bounded, so it may give up (null).
import { type Box, type Direction, EPS, type Point, UNIT, manhattan, segmentCrosses, simplify } from './geometry';
import { MinHeap } from './heap';

export const TURN_COST = 24;
/** Expansions allowed per grid point. */
const EXPANSIONS_PER_POINT = 12;

const sortedDistinct = (values: number[]): number[] => {
  const sorted = values.sort((a, b) => a - b);
  const out: number[] = [];
  for (const v of sorted) if (!out.length || v - (out[out.length - 1] as number) > EPS) out.push(v);
  return out;
};

const indexOf = (line: number[], value: number): number => line.findIndex((v) => Math.abs(v - value) <= EPS);

// Axis of the last move: 0 none, 1 horizontal, 2 vertical.
type Axis = 0 | 1 | 2;

/**
 * A path from D to E along grid lines that crosses no obstacle, leaves D not against `dirA` and
 * does not enter E heading in `dirB` (E's port points back at it); null when none is found.
 */
export function gridSearch(d: Point, e: Point, obstacles: readonly Box[], dirA: Direction | null, dirB: Direction | null): Point[] | null {
  const xs = sortedDistinct([d.x, e.x, ...obstacles.flatMap((o) => [o.left, o.right])]);
  const ys = sortedDistinct([d.y, e.y, ...obstacles.flatMap((o) => [o.top, o.bottom])]);
  const width = xs.length;
  const start = indexOf(ys, d.y) * width + indexOf(xs, d.x);
  const goal = indexOf(ys, e.y) * width + indexOf(xs, e.x);
  const pointOf = (i: number): Point => ({ x: xs[i % width] as number, y: ys[Math.floor(i / width)] as number });
  const limit = EXPANSIONS_PER_POINT * xs.length * ys.length;

  // State = grid point × axis of the move that reached it.
  const best = new Map<number, number>();
  const from = new Map<number, number>();
  const open = new MinHeap<{ state: number; cost: number }>();
  const startState = start * 3;
  best.set(startState, 0);
  open.push(manhattan(d, e), { state: startState, cost: 0 });
  const against = dirA ? UNIT[dirA] : null;
  const into = dirB ? UNIT[dirB] : null;

  let expanded = 0;
  while (open.size && expanded < limit) {
    const { state, cost } = open.pop() as { state: number; cost: number };
    if (cost > (best.get(state) ?? Infinity)) continue;
    const cell = Math.floor(state / 3);
    const axis = (state % 3) as Axis;
    if (cell === goal) return simplify(trace(state, from, startState).map((s) => pointOf(Math.floor(s / 3))));
    expanded++;
    const col = cell % width;
    const row = Math.floor(cell / width);
    const here = pointOf(cell);
    for (const [dc, dr] of [[1, 0], [-1, 0], [0, 1], [0, -1]] as const) {
      const c = col + dc;
      const r = row + dr;
      if (c < 0 || r < 0 || c >= width || r >= ys.length) continue;
      const next = r * width + c;
      const there = pointOf(next);
      if (cell === start && against && dc === -against.x && dr === -against.y) continue;
      if (next === goal && into && dc === into.x && dr === into.y) continue;
      if (obstacles.some((o) => segmentCrosses(here, there, o))) continue;
      const moveAxis: Axis = dc !== 0 ? 1 : 2;
      const nextCost = cost + manhattan(here, there) + (axis !== 0 && axis !== moveAxis ? TURN_COST : 0);
      const nextState = next * 3 + moveAxis;
      if (nextCost >= (best.get(nextState) ?? Infinity)) continue;
      best.set(nextState, nextCost);
      from.set(nextState, state);
      open.push(nextCost + manhattan(there, e), { state: nextState, cost: nextCost });
    }
  }
  return null;
}

function trace(state: number, from: Map<number, number>, start: number): number[] {
  const states = [state];
  let s = state;
  while (s !== start) {
    s = from.get(s) as number;
    states.push(s);
  }
  return states.reverse();
}
