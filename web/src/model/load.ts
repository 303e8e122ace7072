// Loads a drawing document into live Fabric objects, dropping the records that cannot be used.
import { util, type FabricObject, type StaticCanvas } from 'fabric';
import './textbox-wrap';
import type { Paper } from '../palette/papers';
import { RecordError } from './errors';
import { readEnvelope } from './envelope';
import { guardComplexity } from './guard';
import { type PreparedRecord, prepareRecord } from './prepare';
import { buildNow } from './build-now';
import { LOAD_TIME_LIMIT_MS, isObject, type ObjectRecord, type Viewport } from './types';

/** Canvas extras under the property names StaticCanvas.set() takes. */
export type CanvasExtras = Partial<
  Pick<StaticCanvas, 'backgroundColor' | 'overlayColor' | 'backgroundImage' | 'overlayImage' | 'clipPath'>
>;

export interface LoadResult {
  objects: FabricObject[];
  extras: CanvasExtras;
  background: Paper;
  partial: boolean;
  migrated: boolean;
  skipped: number;
  viewport?: Viewport;
}

/** Records built together. */
const BATCH = 200;

interface Built {
  object: FabricObject;
  /** A nested part (child, filter, clip path) could not be built and was left out. */
  pruned: boolean;
}

async function enliven(record: ObjectRecord, signal: AbortSignal): Promise<FabricObject> {
  const [object] = await util.enlivenObjects<FabricObject>([record], { signal });
  if (!object) throw new RecordError('Object unavailable');
  return object;
}

async function buildable(record: unknown, signal: AbortSignal): Promise<boolean> {
  if (!isObject(record)) return false;
  try {
    await enliven(record, signal);
    return true;
  } catch {
    if (signal.aborted) throw new RecordError('Object unavailable');
    return (await prune(record, signal)) && buildable(record, signal);
  }
}

/** Removes the nested parts of a record that cannot be built; returns whether any was removed. */
async function prune(record: ObjectRecord, signal: AbortSignal): Promise<boolean> {
  let pruned = false;
  if (Array.isArray(record.objects)) {
    const kept: unknown[] = [];
    for (const child of record.objects) if (await buildable(child, signal)) kept.push(child);
    pruned ||= kept.length !== record.objects.length;
    record.objects = kept;
  }
  if (Array.isArray(record.filters)) {
    const kept: unknown[] = [];
    for (const filter of record.filters) {
      try {
        if (filter !== null) await util.enlivenObjects([filter], { signal });
        kept.push(filter);
      } catch {
        if (signal.aborted) throw new RecordError('Object unavailable');
      }
    }
    pruned ||= kept.length !== record.filters.length;
    record.filters = kept;
  }
  if ('clipPath' in record && record.clipPath !== undefined && !(await buildable(record.clipPath, signal))) {
    delete record.clipPath;
    pruned = true;
  }
  return pruned;
}

async function build(record: ObjectRecord, signal: AbortSignal): Promise<Built> {
  try {
    return { object: await enliven(record, signal), pruned: false };
  } catch {
    if (signal.aborted || !(await prune(record, signal))) throw new RecordError('Object unavailable');
  }
  try {
    return { object: await enliven(record, signal), pruned: true };
  } catch {
    throw new RecordError('Object unavailable');
  }
}

/** Builds a canvas record's colours, background and overlay images and clip path. */
export async function buildExtras(canvas: Record<string, unknown>, signal: AbortSignal): Promise<CanvasExtras> {
  const { background, overlay, backgroundImage, overlayImage, clipPath } = canvas;
  const parts = { backgroundColor: background, overlayColor: overlay, backgroundImage, overlayImage, clipPath };
  guardComplexity(parts);
  const built = await util.enlivenObjectEnlivables<Record<string, unknown>>(parts, { signal });
  const extras: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(parts)) {
    if (value === undefined || value === null) continue;
    const colour = typeof value === 'string' && (key === 'backgroundColor' || key === 'overlayColor');
    // Fabric hands back objects of unknown type unchanged; only built instances and colours are usable.
    if (!colour && (typeof value !== 'object' || built[key] === value)) throw new RecordError('Object unavailable');
    extras[key] = built[key];
  }
  return extras as CanvasExtras;
}

export interface LoadOptions {
  timeLimitMs?: number;
  /** Nothing else holds the document (it was parsed for this load): its records are used, not copied. */
  owned?: boolean;
}

/**
 * Loads a document value. Throws a DocumentError when the document cannot be loaded at all;
 * records that fail are dropped and counted, and make the result partial.
 */
export async function loadDocument(document: unknown, { timeLimitMs = LOAD_TIME_LIMIT_MS, owned = false }: LoadOptions = {}): Promise<LoadResult> {
  const envelope = readEnvelope(document);
  let partial = envelope.partial;

  const controller = new AbortController();
  const { signal } = controller;
  const timer = setTimeout(() => controller.abort(), timeLimitMs);
  const expired = new Promise<never>((_, reject) =>
    signal.addEventListener('abort', () => reject(new RecordError('Object unavailable')), { once: true }));
  expired.catch(() => undefined);

  // Each record builds under a signal of its own: Fabric adds a listener to the signal per build
  // and removes it by searching the list, which on one shared signal makes a load quadratic.
  const pending = new Set<AbortController>();
  signal.addEventListener('abort', () => pending.forEach((c) => c.abort()), { once: true });
  type Outcome = (Built & { repaired: boolean }) | null;
  const buildLater = async (prepared: PreparedRecord): Promise<Outcome> => {
    const own = new AbortController();
    if (signal.aborted) own.abort();
    pending.add(own);
    const built = await build(prepared.record, own.signal).finally(() => pending.delete(own));
    const { fit } = prepared;
    if (fit && built.object.width > 0 && built.object.height > 0) {
      built.object.set({ scaleX: fit.width / built.object.width, scaleY: fit.height / built.object.height });
    }
    return { ...built, repaired: prepared.repaired };
  };

  try {
    // Extras build alongside the records, under the same time limit.
    const extrasBuilt = envelope.canvas
      ? Promise.race([buildExtras(envelope.canvas, signal), expired]).then((extras) => ({ extras }), () => null)
      : Promise.resolve({ extras: {} as CanvasExtras });
    // Most records build at once; the others (images, nested objects) a batch at a time, so that
    // their transient copies die young, which keeps the collector's work small.
    const outcomes: Outcome[] = new Array<Outcome>(envelope.list.length).fill(null);
    let later: Promise<void>[] = [];
    for (const [index, entry] of envelope.list.entries()) {
      if (signal.aborted) break;
      let prepared: PreparedRecord;
      try {
        prepared = prepareRecord(entry, envelope.legacy, owned || envelope.parsed);
      } catch {
        continue;
      }
      const now = prepared.fit ? undefined : buildNow(prepared.record);
      if (now) {
        outcomes[index] = { object: now, pruned: false, repaired: prepared.repaired };
        continue;
      }
      later.push(Promise.race([buildLater(prepared), expired]).then((outcome) => {
        outcomes[index] = outcome;
      }, () => undefined));
      if (later.length >= BATCH) {
        await Promise.all(later);
        later = [];
      }
    }
    await Promise.all(later);
    const objects: FabricObject[] = [];
    let skipped = 0;
    for (const outcome of outcomes) {
      if (!outcome) {
        skipped++;
        partial = true;
        continue;
      }
      objects.push(outcome.object);
      if (outcome.pruned || outcome.repaired) partial = true;
    }

    const built = await extrasBuilt;
    if (!built) partial = true;
    const extras = built?.extras ?? {};

    const result: LoadResult = {
      objects, extras, background: envelope.background, partial,
      migrated: envelope.legacy !== undefined, skipped,
    };
    if (envelope.viewport) result.viewport = envelope.viewport;
    return result;
  } finally {
    clearTimeout(timer);
  }
}
