// Path command arrays (["M", x, y], ["Q", …], relative forms too) to absolute SVG path data,
// with the exact bounding box of the curve as the canvas library computes it.
import { Box, Point, boxOf } from './geometry';
import { num } from './svg';

export interface PathData { d: string; box: Box | null }

const NONE: readonly number[] = [];
function quadExtrema(p0: number, p1: number, p2: number): readonly number[] {
  const denominator = p0 - 2 * p1 + p2;
  if (denominator === 0) return NONE;
  const t = (p0 - p1) / denominator;
  return t > 0 && t < 1 ? [t] : NONE;
}

function cubicExtrema(p0: number, p1: number, p2: number, p3: number): number[] {
  const a = -p0 + 3 * p1 - 3 * p2 + p3;
  const b = 2 * (p0 - 2 * p1 + p2);
  const c = p1 - p0;
  const roots: number[] = [];
  if (Math.abs(a) < 1e-12) {
    if (Math.abs(b) > 1e-12) roots.push(-c / b);
  } else {
    const disc = b * b - 4 * a * c;
    if (disc >= 0) {
      const s = Math.sqrt(disc);
      roots.push((-b + s) / (2 * a), (-b - s) / (2 * a));
    }
  }
  return roots.filter((t) => t > 0 && t < 1);
}

const lerpCubic = (t: number, a: number, b: number, c: number, d: number) =>
  (1 - t) ** 3 * a + 3 * (1 - t) ** 2 * t * b + 3 * (1 - t) * t * t * c + t ** 3 * d;
const lerpQuad = (t: number, a: number, b: number, c: number) => (1 - t) ** 2 * a + 2 * (1 - t) * t * b + t * t * c;


// offset: subtracted from every coordinate (the path's own centre).
export function pathData(commands: unknown, offset: Point = { x: 0, y: 0 }): PathData {
  const parts: string[] = [];
  const extent: Point[] = [];
  let cur = { x: 0, y: 0 };
  let start = { x: 0, y: 0 };
  let lastControl: Point | null = null;
  let lastKind = '';
  // Plain loops and strings: a drawing holds thousands of these and every allocation shows.
  const xy = (p: Point) => `${num(p.x - offset.x)} ${num(p.y - offset.y)}`;
  const out = (letter: string, a: Point, b?: Point, c?: Point) =>
    parts.push(c ? `${letter}${xy(a)} ${xy(b as Point)} ${xy(c)}` : b ? `${letter}${xy(a)} ${xy(b)}` : letter + xy(a));
  if (!Array.isArray(commands)) return { d: '', box: null };
  for (const command of commands) {
    if (!Array.isArray(command) || typeof command[0] !== 'string') continue;
    const letter = command[0];
    const upper = letter.toUpperCase();
    const relative = letter !== upper;
    const v = command.slice(1).map(Number);
    if (v.some((n) => !Number.isFinite(n))) continue;
    const at = (i: number): Point => ({ x: (v[i] ?? 0) + (relative ? cur.x : 0), y: (v[i + 1] ?? 0) + (relative ? cur.y : 0) });
    let control: Point | null = null;
    switch (upper) {
      case 'M': cur = start = at(0); out('M', cur); extent.push(cur); break;
      case 'L': cur = at(0); out('L', cur); extent.push(cur); break;
      case 'H': cur = { x: (v[0] ?? 0) + (relative ? cur.x : 0), y: cur.y }; out('L', cur); extent.push(cur); break;
      case 'V': cur = { x: cur.x, y: (v[0] ?? 0) + (relative ? cur.y : 0) }; out('L', cur); extent.push(cur); break;
      case 'Q': case 'T': {
        const c1: Point = upper === 'Q' ? at(0) : lastControl && 'QT'.includes(lastKind) ? { x: 2 * cur.x - lastControl.x, y: 2 * cur.y - lastControl.y } : cur;
        const end = at(upper === 'Q' ? 2 : 0);
        for (const extrema of [quadExtrema(cur.x, c1.x, end.x), quadExtrema(cur.y, c1.y, end.y)])
          for (const t of extrema) extent.push({ x: lerpQuad(t, cur.x, c1.x, end.x), y: lerpQuad(t, cur.y, c1.y, end.y) });
        out('Q', c1, end);
        extent.push(end);
        control = c1;
        cur = end;
        break;
      }
      case 'C': case 'S': {
        const c1: Point = upper === 'C' ? at(0) : lastControl && 'CS'.includes(lastKind) ? { x: 2 * cur.x - lastControl.x, y: 2 * cur.y - lastControl.y } : cur;
        const c2 = at(upper === 'C' ? 2 : 0);
        const end = at(upper === 'C' ? 4 : 2);
        for (const extrema of [cubicExtrema(cur.x, c1.x, c2.x, end.x), cubicExtrema(cur.y, c1.y, c2.y, end.y)])
          for (const t of extrema) extent.push({ x: lerpCubic(t, cur.x, c1.x, c2.x, end.x), y: lerpCubic(t, cur.y, c1.y, c2.y, end.y) });
        out('C', c1, c2, end);
        extent.push(end);
        control = c2;
        cur = end;
        break;
      }
      case 'A': {
        const end = at(5);
        parts.push(`A${num(v[0] ?? 0)} ${num(v[1] ?? 0)} ${num(v[2] ?? 0)} ${v[3] ? 1 : 0} ${v[4] ? 1 : 0} ${num(end.x - offset.x)} ${num(end.y - offset.y)}`);
        extent.push(end);
        cur = end;
        break;
      }
      case 'Z': parts.push('Z'); cur = start; break;
      default: continue;
    }
    lastControl = control;
    lastKind = upper;
  }
  return { d: parts.join(''), box: boxOf(extent) };
}
