// Converts the items of version 1 and 2 documents into version 4 object records.
import { RecordError } from './errors';
import { isFiniteNumber, isPoint, type ObjectRecord, type Point } from './types';

export type LegacyVersion = 1 | 2;

export interface MigratedRecord {
  record: ObjectRecord;
  /** Size in scene units an image must be scaled to once decoded. */
  fit?: { width: number; height: number };
}

const ROUND = { strokeLineCap: 'round', strokeLineJoin: 'round' } as const;

function strokeRecord(item: Record<string, unknown>, version: LegacyVersion): ObjectRecord {
  const points = item.points;
  if (!Array.isArray(points) || points.length === 0 || !points.every(isPoint) || !isFiniteNumber(item.width)) {
    throw new RecordError('Invalid stroke');
  }
  const list = points as Array<Point & { pressure?: unknown }>;
  const first = list[0] as Point;
  const path: Array<Array<string | number>> = [['M', first.x, first.y]];
  for (let i = 1; i < list.length; i++) {
    const previous = list[i - 1] as Point;
    const current = list[i] as Point;
    path.push(['Q', previous.x, previous.y, (previous.x + current.x) / 2, (previous.y + current.y) / 2]);
  }
  const last = list[list.length - 1] as Point & { pressure?: unknown };
  if (version === 1) path.push(['L', last.x, last.y]);

  const eraser = item.tool === 'eraser';
  let width = item.width;
  if (eraser) width *= 1.8;
  else if (version === 1) {
    const pressure = isFiniteNumber(last.pressure) && last.pressure !== 0 ? last.pressure : 0.5;
    width *= 0.8 + pressure * 0.4;
  }
  return {
    type: 'Path',
    path,
    fill: null,
    stroke: item.color,
    strokeWidth: width,
    ...ROUND,
    globalCompositeOperation: eraser ? 'destination-out' : 'source-over',
    sketchloomKind: 'stroke',
    sketchloomBaseWidth: width,
  };
}

/** Corners on a circle, the first at −90°; with `inner` set, every odd corner sits at radius × inner. */
function corners(cx: number, cy: number, radius: number, count: number, inner?: number): Point[] {
  return Array.from({ length: count }, (_, i) => {
    const angle = -Math.PI / 2 + (i * 2 * Math.PI) / count;
    const r = inner !== undefined && i % 2 === 1 ? radius * inner : radius;
    return { x: cx + r * Math.cos(angle), y: cy + r * Math.sin(angle) };
  });
}

function shapeRecord(item: Record<string, unknown>): ObjectRecord {
  const { start, end, width } = item;
  if (!isPoint(start) || !isPoint(end) || !isFiniteNumber(width)) throw new RecordError('Invalid shape');
  const x = Math.min(start.x, end.x);
  const y = Math.min(start.y, end.y);
  const w = Math.abs(end.x - start.x);
  const h = Math.abs(end.y - start.y);
  const common = { fill: '', stroke: item.color, strokeWidth: width, ...ROUND, sketchloomKind: 'shape' };
  const box = { originX: 'left', originY: 'top', left: x - width / 2, top: y - width / 2 };
  switch (item.shape) {
    case 'rectangle':
      return { type: 'Rect', ...box, width: w, height: h, ...common };
    case 'ellipse':
      return { type: 'Ellipse', ...box, rx: w / 2, ry: h / 2, ...common };
    case 'polygon':
      return { type: 'Polygon', points: corners(x + w / 2, y + h / 2, Math.max(w, h) / 2, 6), ...common };
    case 'star':
      return { type: 'Polygon', points: corners(x + w / 2, y + h / 2, Math.max(w, h) / 2, 10, 0.46), ...common };
    default:
      throw new RecordError('Unknown shape');
  }
}

function imageRecord(item: Record<string, unknown>): MigratedRecord {
  const { src, x, y, width, height } = item;
  if (typeof src !== 'string' || !isFiniteNumber(x) || !isFiniteNumber(y) ||
    !isFiniteNumber(width) || !isFiniteNumber(height) || width <= 0 || height <= 0) {
    throw new RecordError('Invalid image');
  }
  return {
    record: { type: 'Image', src, originX: 'left', originY: 'top', left: x, top: y, sketchloomKind: 'image' },
    fit: { width, height },
  };
}

/** Converts one legacy item; every version 1 item is a stroke. Throws a RecordError when unusable. */
export function migrateItem(item: Record<string, unknown>, version: LegacyVersion): MigratedRecord {
  const kind = version === 1 ? 'stroke' : item.kind;
  let migrated: MigratedRecord;
  if (kind === 'stroke') migrated = { record: strokeRecord(item, version) };
  else if (kind === 'shape') migrated = { record: shapeRecord(item) };
  else if (kind === 'image') migrated = imageRecord(item);
  else throw new RecordError('Unknown item');
  if ('id' in item) migrated.record.sketchloomId = item.id;
  return migrated;
}
