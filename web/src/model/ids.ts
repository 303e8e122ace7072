// Object identities: every object carries a unique lower-case UUID in `sketchloomId`.

const UUID = /^[a-f0-9]{8}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{12}$/;

/** A Fabric object or an object record: children come from getObjects() or `objects`. */
interface Identified {
  sketchloomId?: unknown;
  clipPath?: unknown;
  objects?: unknown;
  getObjects?: () => unknown[];
}

export const isValidId = (value: unknown): value is string => typeof value === 'string' && UUID.test(value);

/** A random version 4 UUID in lower case. */
export function newId(): string {
  if (typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  // Pages on a custom scheme may not count as a secure context; getRandomValues works there too.
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  bytes[6] = ((bytes[6] ?? 0) & 0x0f) | 0x40;
  bytes[8] = ((bytes[8] ?? 0) & 0x3f) | 0x80;
  const hex = Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

const NONE: readonly Identified[] = [];

function nested(object: Identified): readonly Identified[] {
  const children =
    typeof object.getObjects === 'function' ? object.getObjects() : Array.isArray(object.objects) ? object.objects : NONE;
  const clipped = typeof object.clipPath === 'object' && object.clipPath !== null;
  // Most objects have neither: every edit visits all of them, so they allocate nothing.
  if (!children.length && !clipped) return NONE;
  const parts = children.filter((c): c is Identified => typeof c === 'object' && c !== null);
  if (clipped) parts.push(object.clipPath as Identified);
  return parts;
}

/**
 * Gives a new id to every object (group children and clip paths included) whose id is missing,
 * malformed or already used; the first holder of an id keeps it. Returns the top-level ids.
 */
export function normaliseIdentities(objects: readonly object[]): string[] {
  const used = new Set<string>();
  const visit = (object: Identified): string => {
    const current = object.sketchloomId;
    const id = isValidId(current) && !used.has(current) ? current : newId();
    object.sketchloomId = id;
    used.add(id);
    for (const part of nested(object)) visit(part);
    return id;
  };
  return objects.map((object) => visit(object as Identified));
}

/** Removes the ids of an object tree. */
export function stripIdentities(object: object): void {
  const target = object as Identified;
  delete target.sketchloomId;
  for (const part of nested(target)) stripIdentities(part);
}
