// The drawn shape of a routed connector: straight runs joined by rounded corners, and an open
// chevron arrow head at the end, as path commands for the canvas library.
import { EPS, type Point } from './geometry';

export type PathCommand = ['M', number, number] | ['L', number, number] | ['Q', number, number, number, number];

const CORNER_RADIUS = 14;

export function connectorPath(points: readonly Point[], arrow: boolean, width: number): PathCommand[] {
  const first = points[0];
  if (!first) return [];
  const commands: PathCommand[] = [['M', first.x, first.y]];
  for (let i = 1; i < points.length; i++) {
    const p = points[i] as Point;
    const prev = points[i - 1] as Point;
    const next = points[i + 1];
    if (!next) {
      commands.push(['L', p.x, p.y]);
      continue;
    }
    const inLength = Math.hypot(p.x - prev.x, p.y - prev.y);
    const outLength = Math.hypot(next.x - p.x, next.y - p.y);
    const cross = (p.x - prev.x) * (next.y - p.y) - (p.y - prev.y) * (next.x - p.x);
    if (Math.abs(cross) < EPS || inLength < EPS || outLength < EPS) {
      commands.push(['L', p.x, p.y]);
      continue;
    }
    const r = Math.min(CORNER_RADIUS, inLength / 2, outLength / 2);
    const before = { x: p.x - ((p.x - prev.x) / inLength) * r, y: p.y - ((p.y - prev.y) / inLength) * r };
    const after = { x: p.x + ((next.x - p.x) / outLength) * r, y: p.y + ((next.y - p.y) / outLength) * r };
    commands.push(['L', before.x, before.y], ['Q', p.x, p.y, after.x, after.y]);
  }
  const tip = points[points.length - 1] as Point;
  const from = points[points.length - 2];
  if (arrow && from) {
    const length = Math.hypot(tip.x - from.x, tip.y - from.y);
    if (length > EPS) {
      const head = Math.min(Math.max(10, 3.2 * width), 0.55 * length);
      const half = 0.42 * head;
      const ux = (tip.x - from.x) / length;
      const uy = (tip.y - from.y) / length;
      const bx = tip.x - ux * head;
      const by = tip.y - uy * head;
      commands.push(['M', bx - uy * half, by + ux * half], ['L', tip.x, tip.y], ['L', bx + uy * half, by - ux * half]);
    }
  }
  return commands;
}
