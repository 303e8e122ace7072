// What an object is, for styling and for the selection's rules. Reads only the custom keys and
// the library type, so it works on live objects and records alike (nodes, connectors and topics:
// see the flow module).
export type ObjectKind = 'magnet' | 'text' | 'stroke' | 'shape' | 'image';

interface Described {
  type?: unknown;
  sketchloomKind?: unknown;
  sketchloomMagnet?: unknown;
  sketchloomBrushKind?: unknown;
  sketchloomColor?: unknown;
  sketchloomConnectionLabel?: unknown;
  objectCaching?: unknown;
  strokeWidth?: unknown;
  globalCompositeOperation?: unknown;
}

const DECLARED = ['text', 'stroke', 'shape', 'image', 'magnet'];
const TEXT_TYPES = ['i-text', 'itext', 'text', 'textbox'];

const isLive = (object: object): boolean => typeof (object as { toObject?: unknown }).toObject === 'function';

export function objectKind(object: object): ObjectKind {
  const o = object as Described;
  const type = typeof o.type === 'string' ? o.type.toLowerCase() : '';
  if (o.sketchloomKind === 'magnet' || typeof o.sketchloomMagnet === 'string') return 'magnet';
  if (typeof o.sketchloomKind === 'string' && DECLARED.includes(o.sketchloomKind)) return o.sketchloomKind as ObjectKind;
  if (TEXT_TYPES.includes(type)) return 'text';
  const freehand = o.sketchloomBrushKind !== undefined || o.sketchloomColor !== undefined;
  // The canvas runs every live object without caching, so only a record's flag tells a stroke.
  const cachingOff = o.objectCaching === false && !isLive(object);
  if (type === 'path' || (type === 'image' && (cachingOff || freehand))) return 'stroke';
  if (type !== 'image' && freehand) return 'stroke';
  if ((type === 'polygon' || type === 'circle') && o.strokeWidth === 0) return 'stroke';
  if (type === 'image') return 'image';
  return 'shape';
}

export const labelTarget = (object: object): string | undefined => {
  const label = (object as Described).sketchloomConnectionLabel;
  return typeof label === 'string' ? label : undefined;
};
export const isEraser = (object: object): boolean => (object as Described).globalCompositeOperation === 'destination-out';
