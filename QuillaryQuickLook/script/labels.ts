// Connector labels as the editor normalises them on load: one per connector with a non-blank
// title, showing that title, halfway along the route, directly above its connector, coloured by
// the title colour, else the connector's stroke. Labels of missing or untitled connectors go.
import { Point } from './geometry';
import { Rec, isRec, num, str } from './record';

function halfway(connection: Rec): Point | null {
  const given = Array.isArray(connection.route) && connection.route.length >= 2 ? connection.route : [connection.start, connection.end];
  const points = given.filter(isRec).map((p) => ({ x: num(p, 'x'), y: num(p, 'y') }));
  if (points.length < 2) return null;
  const lengths = points.slice(1).map((p, i) => Math.hypot(p.x - points[i]!.x, p.y - points[i]!.y));
  let remaining = lengths.reduce((a, b) => a + b, 0) / 2;
  for (let i = 0; i < lengths.length; i++) {
    const length = lengths[i]!;
    if (remaining <= length && length > 0) {
      const a = points[i]!, b = points[i + 1]!;
      return { x: a.x + ((b.x - a.x) * remaining) / length, y: a.y + ((b.y - a.y) * remaining) / length };
    }
    remaining -= length;
  }
  return points[0]!;
}

function labelWidth(title: string): number {
  const units = Math.max(1, ...title.split('\n').map((line) => Array.from(line).reduce((sum, c) => sum + ((c.codePointAt(0) ?? 0) > 255 ? 1 : 0.6), 0)));
  return Math.min(240, Math.max(48, 16 * units + 12));
}

export function normaliseLabels(objects: Rec[]): Rec[] {
  const existing = new Map<string, Rec>();
  for (const r of objects) {
    const target = r.sketchloomConnectionLabel;
    if (typeof target === 'string' && !existing.has(target)) existing.set(target, r);
  }
  const out: Rec[] = [];
  for (const r of objects) {
    if (typeof r.sketchloomConnectionLabel === 'string') continue;
    out.push(r);
    const connection = r.sketchloomConnection;
    const id = r.sketchloomId;
    if (!isRec(connection) || typeof id !== 'string') continue;
    const title = str(connection, 'title');
    if (!title.trim()) continue;
    const label: Rec = existing.get(id) ?? {
      type: 'Textbox', fontSize: 16, fontFamily: 'Arial', textAlign: 'center', backgroundColor: '#ffffff', strokeWidth: 1,
      width: labelWidth(title), sketchloomConnectionLabel: id,
    };
    label.text = title;
    label.fill = str(connection, 'titleColor') || (typeof r.stroke === 'string' && r.stroke) || '#171717';
    const middle = halfway(connection);
    if (middle) Object.assign(label, { originX: 'center', originY: 'center', left: middle.x, top: middle.y, angle: 0, scaleX: 1, scaleY: 1 });
    out.push(label);
  }
  return out;
}
