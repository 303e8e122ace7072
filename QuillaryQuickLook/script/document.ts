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

// Legacy items become the records the editor would make of them.
function legacyRecord(item: Rec, asStroke: boolean): Rec | null {
  const kind = asStroke ? 'stroke' : str(item, 'kind');
  const colour = str(item, 'color', '#171717');
  const width = num(item, 'width', 4);
  if (kind === 'stroke') {
    const points = (Array.isArray(item.points) ? item.points : []).map(point).filter((p) => p !== null);
    if (!points.length) return null;
    const path = points.map((p, i) => [i ? 'L' : 'M', p.x, p.y]);
    if (points.length === 1) path.push(['L', points[0]!.x + 0.01, points[0]!.y]);
    const eraser = item.tool === 'eraser';
    return {
      type: 'Path', path, fill: null, stroke: eraser ? '#171717' : colour, strokeWidth: eraser ? width * 2 : width,
      strokeLineCap: 'round', strokeLineJoin: 'round', globalCompositeOperation: eraser ? 'destination-out' : 'source-over',
    };
  }
  if (kind === 'shape') {
    const start = point(item.start), end = point(item.end);
    if (!start || !end) return null;
    const left = Math.min(start.x, end.x), top = Math.min(start.y, end.y);
    const w = Math.abs(end.x - start.x), h = Math.abs(end.y - start.y);
    const common = { originX: 'left', originY: 'top', left, top, fill: '', stroke: colour, strokeWidth: width };
    if (str(item, 'shape') === 'ellipse') return { type: 'Ellipse', ...common, rx: w / 2, ry: h / 2, width: w, height: h };
    return { type: 'Rect', ...common, width: w, height: h };
  }
  if (kind === 'image') {
    const src = str(item, 'src');
    const natural = host().imageSize(src);
    const w = num(item, 'width'), h = num(item, 'height');
    if (!natural || !(w > 0 && h > 0)) return null;
    return {
      type: 'Image', originX: 'left', originY: 'top', left: num(item, 'x'), top: num(item, 'y'), src, strokeWidth: 0,
      width: natural.width, height: natural.height, scaleX: w / natural.width, scaleY: h / natural.height,
    };
  }
  return null;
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
  const objects = legacy
    ? list.filter(isRec).map((item) => legacyRecord(item, value.version === 1)).filter((r): r is Rec => r !== null)
    : list.filter((r): r is Rec => isRec(r) && typeof r.type === 'string');
  return { objects, paper: paperOf(value.background, legacy) };
}
