// Builds a record at once, the way Fabric's own fromObject would, when nothing in it has to be
// loaded first (no image, no nested object, gradient or pattern). Fabric's path wraps each record
// in a dozen promises and an abort listener, which at thousands of records costs more than the
// objects themselves; records this cannot build go that way still.
import { Circle, FabricText, Line, Path, Polyline, Rect, classRegistry, type FabricObject, util } from 'fabric';
import type { ObjectRecord } from './types';

type Options = Record<string, unknown>;
type Maker = new (...args: unknown[]) => FabricObject;

/** What a class's fromObject hands its constructor: the record without its type, one key maybe first. */
const withParam = (param: string) => (Klass: Maker, { type: _type, [param]: value, ...options }: Options): FabricObject =>
  new Klass(value, options);

// Keyed by the fromObject a class has (its own or inherited), as Fabric 7.4 writes each of them.
const MAKERS = new Map<unknown, (Klass: Maker, record: Options) => FabricObject>([
  [Rect.fromObject, (Klass, { type: _type, ...options }) => new Klass(options)],
  [Circle.fromObject, (Klass, { type: _type, ...options }) => new Klass(options)],
  [Path.fromObject, withParam('path')],
  [Polyline.fromObject, withParam('points')],
  [Line.fromObject, (Klass, { x1, y1, x2, y2, ...record }) => withParam('points')(Klass, { ...record, points: [x1, y1, x2, y2] })],
  [FabricText.fromObject, (Klass, record) =>
    withParam('text')(Klass, { ...record, styles: util.stylesFromArray((record.styles || {}) as never, record.text as string) })],
]);

/** Whether Fabric would load a value before building (its own test). */
const loadsFirst = (value: unknown): boolean => {
  const type = (value as { type?: unknown } | null | undefined)?.type;
  return !!value && !!type && classRegistry.has(type as string);
};

/** The object built now, or undefined when the record needs Fabric's asynchronous path. */
export function buildNow(record: ObjectRecord): FabricObject | undefined {
  const type = record.type as string;
  if (!classRegistry.has(type)) return undefined;
  const Klass = classRegistry.getClass(type) as unknown as Maker & { fromObject: unknown };
  const make = MAKERS.get(Klass.fromObject);
  if (!make) return undefined;
  if (Object.values(record).some(loadsFirst)) return undefined;
  try {
    return make(Klass, record);
  } catch {
    return undefined;
  }
}

