// Browser side of the model and palette tests: run by tests/browser/model.test.mjs through the harness.
import { ActiveSelection, Canvas, Rect, StaticCanvas, classRegistry, filters, type FabricObject } from 'fabric';
import { buildNow } from '../../src/model/build-now';
import { CUSTOM_KEYS } from '../../src/model';
import { loadDocument } from '../../src/model/load';
import { snapshot } from '../../src/model/snapshot';
import type { ColourContext } from '../../src/palette';
import { applyLivePalette } from '../../src/palette/live';
import { paintBackground } from '../../src/palette/paint';
import { setAppearance, setChromeTheme, storedAppearance, storedChromeTheme } from '../../src/palette/themes';

const records = (objects: FabricObject[]) => objects.map((object) => object.toObject([...CUSTOM_KEYS]) as Record<string, unknown>);

/** Loads a document value, or the JSON text of one (so keys like "__proto__" arrive intact). */
async function load(document: unknown, timeLimitMs?: number) {
  try {
    const value: unknown = typeof document === 'string' ? JSON.parse(document) : document;
    const result = await loadDocument(value, { timeLimitMs });
    return {
      records: records(result.objects),
      background: result.background,
      partial: result.partial,
      migrated: result.migrated,
      skipped: result.skipped,
      viewport: result.viewport ?? null,
      extras: Object.keys(result.extras).sort(),
    };
  } catch (error) {
    return { error: (error as Error).message };
  }
}

/** Loads a document onto a canvas, snapshots it, and does the same once more with the snapshot. */
async function roundTrip(document: unknown) {
  const canvas = new StaticCanvas(undefined, { width: 400, height: 300 });
  const first = await loadDocument(document);
  canvas.add(...first.objects);
  const saved = snapshot(canvas, first.background);
  canvas.clear();
  const again = await loadDocument(JSON.parse(JSON.stringify(saved)));
  canvas.add(...again.objects);
  const resaved = snapshot(canvas, again.background);
  return { first: { partial: first.partial, skipped: first.skipped }, saved, again: { partial: again.partial, skipped: again.skipped }, resaved };
}

/** Two rectangles in a moved multi-object selection: the snapshot shows where they really are. */
function selectionSnapshot() {
  const element = document.createElement('canvas');
  document.body.append(element);
  const canvas = new Canvas(element, { width: 400, height: 300 });
  const a = new Rect({ left: 10, top: 10, width: 20, height: 20, originX: 'left', originY: 'top' });
  const b = new Rect({ left: 100, top: 50, width: 20, height: 20, originX: 'left', originY: 'top' });
  canvas.add(a, b);
  const selection = new ActiveSelection([a, b], { canvas });
  canvas.setActiveObject(selection);
  selection.set({ left: selection.left + 5, top: selection.top + 7 });
  selection.setCoords();
  const saved = snapshot(canvas, 'paper');
  const selected = a.group === selection;
  void canvas.dispose();
  return { records: saved.json.objects.map((r) => ({ left: r.left, top: r.top, ids: typeof r.sketchloomId })), selected };
}

/**
 * Each record built at once and by the library's own fromObject: both objects as JSON (null where
 * it is not built at once), and whether the record was left as it was.
 */
async function buildBothWays(records: Array<Record<string, unknown>>) {
  const out = [];
  for (const record of records) {
    const before = JSON.stringify(record);
    const now = buildNow(structuredClone(record));
    const Klass = classRegistry.getClass(record.type as string) as unknown as { fromObject(r: unknown): Promise<FabricObject> };
    const library = await Klass.fromObject(structuredClone(record));
    const json = (object: FabricObject) => JSON.parse(JSON.stringify(object.toObject([...CUSTOM_KEYS]))) as unknown;
    out.push({ type: record.type, now: now ? json(now) : null, library: json(library), untouched: JSON.stringify(record) === before });
  }
  return out;
}

/** A document loaded as given and loaded as owned (the records used where they lie): both results, and whether each input is still the same. */
async function loadOwned(text: string) {
  const [given, owned] = [JSON.parse(text), JSON.parse(text)];
  const fromGiven = await loadDocument(given);
  const fromOwned = await loadDocument(owned, { owned: true });
  return {
    given: { records: records(fromGiven.objects), partial: fromGiven.partial, untouched: JSON.stringify(given) === text },
    owned: { records: records(fromOwned.objects), partial: fromOwned.partial, untouched: JSON.stringify(owned) === text },
  };
}

/** Paints a paper and returns the RGBA of the requested pixels. */
function paint(context: ColourContext, size: [number, number], view: [number, number, number], pixels: Array<[number, number]>) {
  const canvas = document.createElement('canvas');
  [canvas.width, canvas.height] = size;
  const ctx = canvas.getContext('2d', { willReadFrequently: true });
  if (!ctx) throw new Error('no 2d');
  paintBackground(ctx, context, size[0], size[1], ...view);
  return pixels.map(([x, y]) => Array.from(ctx.getImageData(x, y, 1, 1).data));
}

/** Re-colours a loaded document's live objects and reports the colours and tint filters. */
async function recolourLoaded(document: unknown, context: ColourContext) {
  const { objects } = await loadDocument(document);
  const changed = objects.map((object) => applyLivePalette(object, context));
  const describe = (object: FabricObject & { filters?: unknown[] }) => ({
    fill: object.fill, stroke: object.stroke,
    tints: (object.filters ?? []).map((f) => (f instanceof filters.BlendColor ? `${f.mode}:${f.color}` : 'other')),
  });
  return { changed, objects: objects.map(describe) };
}

/** Applies the two theme switches and reports the attributes and what a fresh page would read back. */
function themes(appearance: unknown, chrome: unknown) {
  const root = document.documentElement;
  const applied = [setAppearance(appearance), setChromeTheme(chrome)];
  return {
    applied,
    attributes: [root.dataset.appearance, root.dataset.chromeTheme],
    stored: [storedAppearance(), storedChromeTheme()],
  };
}

Object.assign(window, { harness: { load, loadOwned, buildBothWays, roundTrip, selectionSnapshot, paint, recolourLoaded, themes } });
