// Reads a drawing document (envelope version 4 or 3, legacy versions 1 and 2) into canvas
// object records and a paper. Throws the format's load errors for documents that cannot load.
import { host } from './host';
import { Paper, isPaper } from './palette';
import { Rec, isRec, num, str } from './record';

export interface Drawing { objects: Rec[]; paper: Paper }

const maxObjects = 10000;
const legacyPapers: Record<string, string> = { lined: 'paper', cross: 'engineering', isometric: 'grid' };

function paperOf(value: unknown, legacy: boolean): Paper {
  const name = typeof value === 'string' ? legacyPapers[value] ?? value : value;
  return isPaper(name) ? name : legacy ? 'white' : 'paper';
}

const point = (p: unknown) => (isRec(p) ? { x: num(p, 'x'), y: num(p, 'y') } : null);

// Legacy items become the records the editor makes of them when it migrates a document.
function legacyStroke(item: Rec, version: number): Rec | null {
  const points = (Array.isArray(item.points) ? item.points : []).map(point).filter((p) => p !== null);
  const width = item.width;
  if (!points.length || typeof width !== 'number' || !Number.isFinite(width)) return null;
  const first = points[0]!;
  const path: unknown[][] = [['M', first.x, first.y]];
  for (let i = 1; i < points.length; i++) {
    const a = points[i - 1]!, b = points[i]!;
    path.push(['Q', a.x, a.y, (a.x + b.x) / 2, (a.y + b.y) / 2]);
  }
  const last = points[points.length - 1]!;
  if (version === 1) path.push(['L', last.x, last.y]);
  const eraser = item.tool === 'eraser';
  const lastPoint = (item.points as unknown[]).at(-1);
  const pressure = isRec(lastPoint) ? num(lastPoint, 'pressure') : 0;
  const strokeWidth = eraser ? width * 1.8 : version === 1 ? width * (0.8 + (pressure || 0.5) * 0.4) : width;
  return {
    type: 'Path', path, fill: null, stroke: str(item, 'color', '#171717'), strokeWidth, strokeLineCap: 'round',
    strokeLineJoin: 'round', globalCompositeOperation: eraser ? 'destination-out' : 'source-over', sketchloomKind: 'stroke',
  };
}

function legacyShape(item: Rec): Rec | null {
  const start = point(item.start), end = point(item.end);
  const width = item.width;
  if (!start || !end || typeof width !== 'number' || !Number.isFinite(width)) return null;
  const minX = Math.min(start.x, end.x), minY = Math.min(start.y, end.y);
  const w = Math.abs(end.x - start.x), h = Math.abs(end.y - start.y);
  const common = {
    originX: 'left', originY: 'top', left: minX - width / 2, top: minY - width / 2, fill: '', stroke: str(item, 'color', '#171717'),
    strokeWidth: width, strokeLineCap: 'round', strokeLineJoin: 'round', sketchloomKind: 'shape',
  };
  const shape = str(item, 'shape');
  if (shape === 'rectangle') return { type: 'Rect', ...common, width: w, height: h };
  if (shape === 'ellipse') return { type: 'Ellipse', ...common, rx: w / 2, ry: h / 2, width: w, height: h };
  if (shape !== 'polygon' && shape !== 'star') return null;
  const corners = shape === 'star' ? 10 : 6;
  const radius = Math.max(w, h) / 2;
  const points = Array.from({ length: corners }, (_, i) => {
    const r = shape === 'star' && i % 2 === 1 ? radius * 0.46 : radius;
    const angle = -Math.PI / 2 + (i * 2 * Math.PI) / corners;
    return { x: minX + w / 2 + r * Math.cos(angle), y: minY + h / 2 + r * Math.sin(angle) };
  });
  const xs = points.map((p) => p.x), ys = points.map((p) => p.y);
  return { type: 'Polygon', ...common, points, left: Math.min(...xs) - width / 2, top: Math.min(...ys) - width / 2 };
}

function legacyImage(item: Rec): Rec | null {
  const src = str(item, 'src');
  const natural = host().imageSize(src);
  const w = num(item, 'width'), h = num(item, 'height');
  if (!natural || !(w > 0 && h > 0)) return null;
  return {
    type: 'Image', originX: 'left', originY: 'top', left: num(item, 'x'), top: num(item, 'y'), src, strokeWidth: 0,
    width: natural.width, height: natural.height, scaleX: w / natural.width, scaleY: h / natural.height, sketchloomKind: 'image',
  };
}

function legacyRecord(item: Rec, version: number): Rec | null {
  const kind = version === 1 ? 'stroke' : str(item, 'kind');
  if (kind === 'stroke') return legacyStroke(item, version);
  if (kind === 'shape') return legacyShape(item);
  if (kind === 'image') return legacyImage(item);
  return null;
}

const geometryKeys = ['left', 'top', 'width', 'height', 'scaleX', 'scaleY', 'angle', 'skewX', 'skewY', 'strokeWidth', 'radius', 'rx', 'ry', 'fontSize', 'charSpacing'];

// Numeric strings in geometry become numbers; any other non-number there drops the record.
function repaired(r: Rec, depth = 0): Rec | null {
  if (depth > 40 || typeof r.type !== 'string') return null;
  for (const key of geometryKeys) {
    const value = r[key];
    if (value === undefined || (typeof value === 'number' && Number.isFinite(value))) continue;
    const converted = typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN;
    if (!Number.isFinite(converted)) return null;
    r[key] = converted;
  }
  if (Array.isArray(r.objects)) r.objects = r.objects.filter(isRec).map((child) => repaired(child, depth + 1)).filter((c) => c !== null);
  return r;
}

export function readDrawing(text: string): Drawing {
  const value: unknown = JSON.parse(text);
  if (!isRec(value)) throw new Error('Invalid document');
  const legacy = (value.version === 1 && Array.isArray(value.strokes)) || (value.version === 2 && Array.isArray(value.items));
  let list: unknown[];
  if (legacy) {
    list = (value.version === 1 ? value.strokes : value.items) as unknown[];
  } else {
    if (value.version !== 3 && value.version !== 4) throw new Error('Unsupported document version');
    const canvas: unknown = typeof value.json === 'string' ? JSON.parse(value.json) : value.json;
    if (!isRec(canvas) || !Array.isArray(canvas.objects)) throw new Error('Invalid canvas JSON');
    list = canvas.objects;
  }
  if (list.length > maxObjects) throw new Error('Document too large');
  const objects = (legacy
    ? list.filter(isRec).map((item) => legacyRecord(item, value.version as number))
    : list.filter(isRec).map((r) => repaired(r))).filter((r): r is Rec => r !== null);
  return { objects, paper: paperOf(value.background, legacy) };
}
