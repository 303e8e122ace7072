// Routing one connector between two end points: a straight or aligned line when it can, else the
// cheapest right-angled candidate around the nodes, else the grid search, else a plain elbow.
import {
  type Box, type Direction, EPS, type Point, UNIT, boxesMeet, containsPoint, grow, routeLength, segmentCrosses, simplify,
  stepDirection, opposite,
} from './geometry';
import { TURN_COST, gridSearch } from './grid-search';

export interface RouteEnd {
  point: Point;
  /** The port's outward direction; null for a free end. */
  direction: Direction | null;
}

export interface Route {
  points: Point[];
  family: string;
}

/** The grown boxes of these node bounds for a connector of stroke width `width`. */
export const obstaclesFor = (bounds: readonly Box[], width: number): Box[] => bounds.map((b) => grow(b, Math.max(14, 1.5 * width)));

const CANDIDATE_MARGIN = 80;
const MAX_CANDIDATE_OBSTACLES = 32;
const MAX_SEARCH_OBSTACLES = 64;
const SEARCH_ROUNDS = 3;
/** A previous family is kept while it costs at most this much more than the best (no flicker). */
const STICKY_COST = 32;

const crossesAny = (points: readonly Point[], obstacles: readonly Box[]): boolean => {
  for (let i = 1; i < points.length; i++) {
    const a = points[i - 1] as Point;
    const b = points[i] as Point;
    for (const o of obstacles) if (segmentCrosses(a, b, o)) return true;
  }
  return false;
};

/** Whether `to` lies ahead of `from` along direction d (strictly). */
const ahead = (from: Point, to: Point, d: Direction): boolean => {
  const u = UNIT[d];
  return (to.x - from.x) * u.x + (to.y - from.y) * u.y > EPS;
};

const cost = (points: readonly Point[]): number => routeLength(points) + TURN_COST * (points.length - 2);

/**
 * Routes between A and B. `obstacles` are the grown boxes of all visible nodes (obstaclesFor);
 * `previous` the family chosen at this connector's last routing.
 */
export function route(a: RouteEnd, b: RouteEnd, width: number, obstacles: readonly Box[], previous: string | null = null): Route {
  const A = a.point;
  const B = b.point;
  if ((Math.abs(A.x - B.x) < EPS && Math.abs(A.y - B.y) < EPS) || (!a.direction && !b.direction)) {
    return { points: simplify([A, B]), family: 'straight' };
  }
  const shareAxis = Math.abs(A.x - B.x) < EPS || Math.abs(A.y - B.y) < EPS;
  if (
    shareAxis &&
    (!a.direction || ahead(A, B, a.direction)) &&
    (!b.direction || ahead(B, A, b.direction)) &&
    !crossesAny([A, B], obstacles.filter((o) => !containsPoint(o, A) && !containsPoint(o, B)))
  ) {
    return { points: [{ ...A }, { ...B }], family: 'aligned' };
  }

  const h = Math.max(24, 3 * width + 14);
  const D = a.direction ? { x: A.x + UNIT[a.direction].x * h, y: A.y + UNIT[a.direction].y * h } : { ...A };
  const E = b.direction ? { x: B.x + UNIT[b.direction].x * h, y: B.y + UNIT[b.direction].y * h } : { ...B };
  const reach: Box = grow({ left: Math.min(D.x, E.x), top: Math.min(D.y, E.y), right: Math.max(D.x, E.x), bottom: Math.max(D.y, E.y) }, CANDIDATE_MARGIN);
  const near = obstacles.filter((o) => boxesMeet(o, reach)).slice(0, MAX_CANDIDATE_OBSTACLES);

  const chosen = bestCandidate(candidates(D, E, near), a.direction, b.direction, obstacles, previous);
  let middle: Point[];
  let family: string;
  if (chosen) {
    ({ points: middle, family } = chosen);
  } else {
    middle = searchAround(D, E, near, obstacles, a.direction, b.direction) ?? [D, { x: E.x, y: D.y }, E];
    family = 'obstacle-route';
  }
  return { points: simplify([A, ...middle, B]), family };
}

/** The candidate polylines between D and E, by family name, simplified. */
export function candidates(D: Point, E: Point, near: readonly Box[]): Route[] {
  const list: Route[] = [];
  const add = (family: string, points: Point[]) => list.push({ family, points: simplify(points) });
  if (Math.abs(D.x - E.x) < EPS || Math.abs(D.y - E.y) < EPS) add('direct', [D, E]);
  add('horizontal-first', [D, { x: E.x, y: D.y }, E]);
  add('vertical-first', [D, { x: D.x, y: E.y }, E]);
  const xs = [(D.x + E.x) / 2, ...near.flatMap((o) => [o.left, o.right])];
  xs.forEach((x, k) => add(`x-${k}`, [D, { x, y: D.y }, { x, y: E.y }, E]));
  const ys = [(D.y + E.y) / 2, ...near.flatMap((o) => [o.top, o.bottom])];
  ys.forEach((y, k) => add(`y-${k}`, [D, { x: D.x, y }, { x: E.x, y }, E]));
  return list;
}

function acceptable(points: readonly Point[], dirA: Direction | null, dirB: Direction | null, obstacles: readonly Box[]): boolean {
  for (let i = 1; i < points.length; i++) if (!stepDirection(points[i - 1] as Point, points[i] as Point)) return false;
  if (points.length >= 2) {
    const first = stepDirection(points[0] as Point, points[1] as Point);
    const last = stepDirection(points[points.length - 2] as Point, points[points.length - 1] as Point);
    if (dirA && first === opposite(dirA)) return false;
    if (dirB && last === dirB) return false;
  }
  return !crossesAny(points, obstacles);
}

function bestCandidate(
  list: Route[], dirA: Direction | null, dirB: Direction | null, obstacles: readonly Box[], previous: string | null,
): Route | null {
  const scored = list
    .filter((c) => acceptable(c.points, dirA, dirB, obstacles))
    .map((c) => ({ ...c, cost: cost(c.points) }))
    .sort((x, y) => x.cost - y.cost);
  const best = scored[0];
  if (!best) return null;
  const kept = previous === null ? undefined : scored.find((c) => c.family === previous);
  return kept && kept.cost <= best.cost + STICKY_COST ? kept : best;
}

/** Grid searches that add the obstacles their path crossed, up to three rounds. */
function searchAround(
  D: Point, E: Point, near: readonly Box[], all: readonly Box[], dirA: Direction | null, dirB: Direction | null,
): Point[] | null {
  const set = [...near];
  for (let round = 0; round < SEARCH_ROUNDS; round++) {
    const path = gridSearch(D, E, set, dirA, dirB);
    if (!path) return null;
    const crossed = all.filter((o) => !set.includes(o) && crossesAny(path, [o]));
    if (!crossed.length) return path;
    for (const o of crossed) if (set.length < MAX_SEARCH_OBSTACLES) set.push(o);
  }
  return null;
}
