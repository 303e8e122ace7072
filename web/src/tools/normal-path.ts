// The normal pen's path: quadratic segments through the midpoints of the thinned track.
import type { Sample } from './sample';
import { boundsOf } from './sample';

export type PathCommand = (string | number)[];

/** The smoothed path of a track, or null when the stroke is empty (bounds under 0.001 both ways). */
export function normalPath(points: readonly Sample[]): PathCommand[] | null {
  if (!points.length) return null;
  const b = boundsOf(points);
  if (b.right - b.left < 0.001 && b.bottom - b.top < 0.001) return null;
  const first = points[0]!;
  const path: PathCommand[] = [['M', first.x, first.y]];
  for (let i = 1; i < points.length; i++) {
    const p = points[i - 1]!;
    const q = points[i]!;
    path.push(['Q', p.x, p.y, (p.x + q.x) / 2, (p.y + q.y) / 2]);
  }
  const last = points[points.length - 1]!;
  path.push(['L', last.x, last.y]);
  return path;
}
