// The fallback router: a best-first search over the grid made of the stub points and the
// obstacles' edges, turning as little as it can. Bounded, so it may give up (null).
import { type Box, type Direction, EPS, type Point, UNIT, manhattan, simplify } from './geometry';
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

/** The first index whose value is at least `value` − ε (binary search). */
function lowerBound(line: number[], value: number): number {
  let [lo, hi] = [0, line.length];
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if ((line[mid] as number) < value - EPS) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/**
 * Which grid steps pass through an obstacle. Every obstacle edge is a grid line, so a step between
 * neighbouring lines lies either wholly inside an obstacle's span or outside it: a horizontal step
 * is blocked when its row is strictly inside an obstacle's rows and its columns within the obstacle's.
 */
function blockedSteps(xs: number[], ys: number[], obstacles: readonly Box[]): { across: Uint8Array; down: Uint8Array } {
  const width = xs.length;
  const across = new Uint8Array(width * ys.length);
  const down = new Uint8Array(width * ys.length);
  for (const o of obstacles) {
    const [l, r] = [lowerBound(xs, o.left), lowerBound(xs, o.right)];
    const [t, b] = [lowerBound(ys, o.top), lowerBound(ys, o.bottom)];
    for (let j = t + 1; j < b; j++) for (let i = l; i < r; i++) across[j * width + i] = 1;
    for (let i = l + 1; i < r; i++) for (let j = t; j < b; j++) down[j * width + i] = 1;
  }
  return { across, down };
}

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
  const { across, down } = blockedSteps(xs, ys, obstacles);
  // A step from cell to cell + 1 uses across[cell]; to cell + width uses down[cell].
  const blocked = (from: number, to: number): boolean =>
    to === from + 1 ? across[from] === 1 : to === from - 1 ? across[to] === 1 : to > from ? down[from] === 1 : down[to] === 1;

  // State = grid point × axis of the move that reached it; typed arrays, as a crowded field has
  // tens of thousands of states.
  const states = xs.length * ys.length * 3;
  const best = new Float64Array(states).fill(Infinity);
  const from = new Int32Array(states).fill(-1);
  const open = new MinHeap<{ state: number; cost: number }>();
  const startState = start * 3;
  best[startState] = 0;
  open.push(manhattan(d, e), { state: startState, cost: 0 });
  const against = dirA ? UNIT[dirA] : null;
  const into = dirB ? UNIT[dirB] : null;
  const [ex, ey] = [e.x, e.y];

  let expanded = 0;
  while (open.size && expanded < limit) {
    const { state, cost } = open.pop() as { state: number; cost: number };
    if (cost > (best[state] as number)) continue;
    const cell = Math.floor(state / 3);
    const axis = (state % 3) as Axis;
    if (cell === goal) return simplify(trace(state, from, startState).map((s) => pointOf(Math.floor(s / 3))));
    expanded++;
    const col = cell % width;
    const row = Math.floor(cell / width);
    const [hx, hy] = [xs[col] as number, ys[row] as number];
    for (const [dc, dr] of STEPS) {
      const c = col + dc;
      const r = row + dr;
      if (c < 0 || r < 0 || c >= width || r >= ys.length) continue;
      const next = r * width + c;
      const [tx, ty] = [xs[c] as number, ys[r] as number];
      if (cell === start && against && dc === -against.x && dr === -against.y) continue;
      if (next === goal && into && dc === into.x && dr === into.y) continue;
      if (blocked(cell, next)) continue;
      const moveAxis: Axis = dc !== 0 ? 1 : 2;
      const nextCost = cost + Math.abs(hx - tx) + Math.abs(hy - ty) + (axis !== 0 && axis !== moveAxis ? TURN_COST : 0);
      const nextState = next * 3 + moveAxis;
      if (nextCost >= (best[nextState] as number)) continue;
      best[nextState] = nextCost;
      from[nextState] = state;
      open.push(nextCost + Math.abs(tx - ex) + Math.abs(ty - ey), { state: nextState, cost: nextCost });
    }
  }
  return null;
}

const STEPS = [[1, 0], [-1, 0], [0, 1], [0, -1]] as const;

function trace(state: number, from: Int32Array, start: number): number[] {
  const states = [state];
  let s = state;
  while (s !== start) {
    s = from[s] as number;
    states.push(s);
  }
  return states.reverse();
}
