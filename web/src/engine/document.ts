// The one place the engine reaches the document model (load checks, migrations, snapshot).
// Until the shared model lands this is a stand-in with the same interface: version 3/4 documents
// load through Fabric; legacy versions load only when they hold no items.
import { Canvas, FabricObject, util } from 'fabric';

export interface Viewport {
  zoom: number;
  x: number;
  y: number;
}

export interface Envelope {
  version: number;
  json: { version?: string; objects: unknown[]; [key: string]: unknown };
  viewport?: Viewport;
  background: string;
  updatedAt: number;
  documentId?: string;
}

export interface LoadResult {
  objects: FabricObject[];
  background: string;
  partial: boolean;
  migrated: boolean;
  skipped: number;
  viewport?: Viewport;
}

export const papers = ['paper', 'grid', 'white', 'linen', 'kraft', 'slate', 'blueprint', 'watercolor', 'engineering',
  'dots', 'lined', 'isometric'] as const;

export const customKeys = ['sketchloomId', 'sketchloomKind', 'sketchloomBrushKind', 'sketchloomColor',
  'sketchloomBaseWidth', 'sketchloomColorToken', 'sketchloomFillToken', 'sketchloomFillStrength', 'sketchloomNode',
  'sketchloomConnection', 'sketchloomConnectionLabel', 'sketchloomMindTopic', 'sketchloomMagnet'];

const legacyNames: Record<string, string> = { lined: 'paper', cross: 'engineering', isometric: 'grid' };
const pickable = new Set<string>(papers.slice(0, 9));

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

export async function loadDocument(value: unknown): Promise<LoadResult> {
  if (!isObject(value)) throw 'Invalid document';
  const legacy = (value.version === 1 && Array.isArray(value.strokes)) || (value.version === 2 && Array.isArray(value.items));
  if (!legacy && value.version !== 3 && value.version !== 4) throw 'Unsupported document version';
  let records: unknown[] = [];
  if (legacy) {
    records = (value.version === 1 ? value.strokes : value.items) as unknown[];
  } else {
    const json = typeof value.json === 'string' ? (JSON.parse(value.json) as unknown) : value.json;
    if (!isObject(json) || !Array.isArray(json.objects)) throw 'Invalid canvas JSON';
    records = json.objects;
  }
  if (records.length > 10000) throw 'Document too large';
  let partial = false;
  const given = typeof value.background === 'string' ? (legacyNames[value.background] ?? value.background) : undefined;
  const background = given && pickable.has(given) ? given : legacy ? 'white' : 'paper';
  if (value.background !== undefined && background !== given) partial = true;
  let viewport: Viewport | undefined;
  const v = value.viewport;
  if (v !== undefined) {
    if (isObject(v) && [v.x, v.y, v.zoom].every(Number.isFinite) && (v.zoom as number) >= 0.01 && (v.zoom as number) <= 100)
      viewport = { zoom: v.zoom as number, x: v.x as number, y: v.y as number };
    else partial = true;
  }
  const objects: FabricObject[] = [];
  let skipped = 0;
  if (legacy) {
    skipped = records.length;
  } else {
    const built = await Promise.allSettled(records.map((r) => util.enlivenObjects<FabricObject>([r])));
    for (const one of built) {
      if (one.status === 'fulfilled' && one.value[0]) objects.push(one.value[0]);
      else skipped += 1;
    }
  }
  if (skipped) partial = true;
  return { objects, background, partial, migrated: legacy, skipped, ...(viewport ? { viewport } : {}) };
}

/** Gives a fresh id to every object whose id is missing, malformed or taken (first come first kept). */
export function normaliseIdentities(objects: FabricObject[]): string[] {
  const seen = new Set<string>();
  const pattern = /^[a-f0-9]{8}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{12}$/;
  const visit = (object: FabricObject): string => {
    const holder = object as unknown as { sketchloomId?: unknown };
    let id = holder.sketchloomId;
    if (typeof id !== 'string' || !pattern.test(id) || seen.has(id)) holder.sketchloomId = id = crypto.randomUUID();
    seen.add(id as string);
    const children = (object as unknown as { _objects?: FabricObject[] })._objects;
    children?.forEach(visit);
    if (object.clipPath) visit(object.clipPath as FabricObject);
    return id as string;
  };
  return objects.map(visit);
}

export function snapshot(canvas: Canvas, background: string): Envelope {
  normaliseIdentities(canvas.getObjects());
  const json = canvas.toObject(customKeys) as Envelope['json'];
  const vt = canvas.viewportTransform;
  return {
    version: 4,
    json,
    viewport: { zoom: vt[0], x: vt[4], y: vt[5] },
    background,
    updatedAt: Date.now(),
  };
}
