// Browser side of the tool tests: run by tests/browser/tools.test.mjs through the harness.
import { Canvas, type FabricImage, type FabricObject, type TMat2D } from 'fabric';
import { CUSTOM_KEYS } from '../../src/model';
import type { StrokeKind } from '../../src/tools/brushes';
import { finaliseStroke } from '../../src/tools/finalise';
import type { DrawingStyle, ToolHost } from '../../src/tools/host';
import { NaturalPreview } from '../../src/tools/natural-preview';
import { NaturalSurface } from '../../src/tools/natural-surface';
import { pendingStrokes } from '../../src/tools/pending-strokes';
import type { Sample } from '../../src/tools/sample';
import { StrokeBrush } from '../../src/tools/stroke-brush';

const record = (object: FabricObject) => object.toObject([...CUSTOM_KEYS]) as Record<string, unknown>;

/** Alpha statistics of an image object's pixels. */
async function alphaOf(image: FabricImage) {
  // A new stroke shows its raster canvas; one read from a file shows its PNG.
  const element = image.getElement() as HTMLImageElement | HTMLCanvasElement;
  if (element instanceof HTMLImageElement && !element.complete) await element.decode();
  const canvas = document.createElement('canvas');
  canvas.width = element instanceof HTMLImageElement ? element.naturalWidth : element.width;
  canvas.height = element instanceof HTMLImageElement ? element.naturalHeight : element.height;
  const ctx = canvas.getContext('2d')!;
  ctx.drawImage(element, 0, 0);
  const data = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
  const alphas = new Map<number, number>();
  let painted = 0;
  let rgb: number[] = [];
  let top = 0;
  for (let i = 3; i < data.length; i += 4) {
    const a = data[i]!;
    if (!a) continue;
    painted += 1;
    if (a >= top) {
      top = a;
      rgb = [data[i - 3]!, data[i - 2]!, data[i - 1]!];
    }
    alphas.set(a, (alphas.get(a) ?? 0) + 1);
  }
  const alphaAtScene = (x: number, y: number) => {
    const px = Math.round((x - image.left) / image.scaleX);
    const py = Math.round((y - image.top) / image.scaleY);
    return data[(py * canvas.width + px) * 4 + 3] ?? 0;
  };
  const max = Math.max(0, ...alphas.keys());
  const commonest = [...alphas.entries()].sort((a, b) => b[1] - a[1])[0]?.[0] ?? 0;
  return { width: canvas.width, height: canvas.height, painted, max, commonest, rgb, alphaAtScene };
}

interface Options {
  zoom?: number;
  dpr?: number;
  width?: number;
  colour?: string;
  noWebGL?: boolean;
  fullSrc?: boolean;
  probes?: [number, number][];
}

/** Finalises a recorded track with one brush and describes the object it leaves. */
async function finish(kind: StrokeKind, track: Sample[], options: Options = {}) {
  const zoom = options.zoom ?? 1;
  const view: TMat2D = [zoom, 0, 0, zoom, 0, 0];
  const warnings: string[] = [];
  const warn = console.warn;
  console.warn = (...args: unknown[]) => warnings.push(args.map(String).join(' '));
  let surface: NaturalSurface | undefined;
  if (options.noWebGL) {
    const glCanvas = document.createElement('canvas');
    glCanvas.getContext = () => null;
    surface = new NaturalSurface(glCanvas);
  }
  try {
    const object = await finaliseStroke({
      kind,
      samples: track,
      style: { colour: options.colour ?? '#2050c0', token: 'ocean', width: options.width ?? 4 },
      view,
      canvasWidth: 800,
      canvasHeight: 600,
      devicePixelRatio: options.dpr ?? 1,
      seed: 1234,
      surface,
    });
    if (!object) return { record: null, warnings };
    const stats = object.type === 'image' ? await alphaOf(object as FabricImage) : null;
    // Alpha at each probe point (scene units) shows the raster is placed and oriented as the track.
    const pixels = stats && { ...stats, alphaAtScene: undefined, probes: (options.probes ?? []).map(([x, y]) => stats.alphaAtScene(x, y)) };
    const r = record(object);
    if (typeof r.src === 'string' && !options.fullSrc) r.src = r.src.slice(0, 22);
    return { record: r, pixels, warnings };
  } finally {
    console.warn = warn;
  }
}

/**
 * Renders one track twice with the same seed: on a surface of its own sized to the stroke (as every
 * stroke was rendered before the surface was shared), and on the shared surface after a live
 * preview of a large canvas has grown it. Returns how far the two rasters' pixels differ.
 */
async function sharedSurfaceMatches(kind: 'pencil' | 'watercolor', track: Sample[]) {
  const input = {
    kind, samples: track, style: { colour: '#2050c0', token: 'ocean', width: 6 }, view: [1, 0, 0, 1, 0, 0] as TMat2D,
    canvasWidth: 800, canvasHeight: 600, devicePixelRatio: 1, seed: 4321,
  };
  // Read at once: the raster, before its PNG takes its place.
  const pixels = (image: FabricImage) => {
    const element = image.getElement() as HTMLCanvasElement;
    return { box: [image.width, image.height, image.left, image.top, image.scaleX], data: element.getContext('2d')!.getImageData(0, 0, element.width, element.height).data };
  };
  const own = pixels((await finaliseStroke({ ...input, surface: new NaturalSurface() })) as FabricImage);
  new NaturalPreview(kind, [1, 0, 0, 1, 0, 0], 6, 1600, 1000, 1, [0, 0, 0], 5);
  const shared = pixels((await finaliseStroke(input)) as FabricImage);
  const [a, b] = [own.data, shared.data];
  let painted = 0;
  let differing = 0;
  let largest = 0;
  for (let i = 0; i < a.length; i++) {
    const d = Math.abs(a[i]! - b[i]!);
    largest = Math.max(largest, d);
    if (d > 8) differing += 1;
    if (i % 4 === 3 && a[i]) painted += 1;
  }
  return { sameBox: JSON.stringify(own.box) === JSON.stringify(shared.box), painted, differing, largest };
}

const style: DrawingStyle = {
  colour: '#252c2a',
  token: 'ink',
  width: 5,
  fill: 'transparent',
  outlineHidden: false,
  text: { fontFamily: 'sans-serif', fontSize: 28, fontWeight: '400', fontStyle: 'normal', underline: false, lineHeight: 1.25, textAlign: 'left', textBackgroundColor: '' },
};

let canvas: Canvas;
let commits = 0;
/** Objects on the canvas at each undo snapshot. */
let snapshots: number[] = [];
/** While closed, finished strokes wait before they may land. */
let gate: Promise<void> = Promise.resolve();
let openGate = () => {};

/** A live canvas whose free-drawing brush is a stroke brush; pointer input comes from the test. */
function mount(kind: StrokeKind) {
  document.body.style.margin = '0';
  canvas?.dispose();
  document.body.replaceChildren();
  const element = document.createElement('canvas');
  document.body.append(element);
  canvas = new Canvas(element, { width: 600, height: 400 });
  commits = 0;
  snapshots = [];
  gate = Promise.resolve();
  const host: ToolHost = {
    canvas,
    beginEdit: () => void snapshots.push(canvas.getObjects().length),
    commit: () => void (commits += 1),
    style: () => style,
    devicePixelRatio: () => 1,
    switchTool() {},
    message() {},
    later: (work, land) => gate.then(() => work).then(land),
  };
  canvas.isDrawingMode = true;
  useBrush = (next) => void (canvas.freeDrawingBrush = new StrokeBrush(canvas, host, next));
  useBrush(kind);
}

let useBrush: (kind: StrokeKind) => void = () => {};

const tick = (ms = 0) => new Promise((done) => setTimeout(done, ms));

/** Waits for the released strokes to land, then lists the canvas's records. */
async function settle() {
  for (let waited = 0; pendingStrokes(canvas).size && waited < 10000; waited += 10) await tick(10);
  await tick(50);
  return { commits, snapshots, records: canvas.getObjects().map(record).map((r) => ({ ...r, src: typeof r.src === 'string' ? r.src.slice(0, 22) : undefined })) };
}

/** Holds finished strokes back from landing until `release` is called. */
function closeGate() {
  gate = new Promise((done) => (openGate = done));
}

/** Whether the top layer (live preview) has any painted pixel right now, in an area or anywhere. */
function topLayerInked(area?: { x: number; y: number; width: number; height: number }) {
  const ctx = canvas.contextTop;
  const { x, y, width, height } = area ?? { x: 0, y: 0, width: ctx.canvas.width, height: ctx.canvas.height };
  const data = ctx.getImageData(x, y, width, height).data;
  for (let i = 3; i < data.length; i += 4) if (data[i]) return true;
  return false;
}

/** Whether the top layer shows ink within `ms` (a natural brush's ink arrives once the GPU has drawn it). */
async function inkedWithin(ms: number, area?: { x: number; y: number; width: number; height: number }) {
  for (const end = performance.now() + ms; performance.now() < end; await new Promise(requestAnimationFrame)) {
    if (topLayerInked(area)) return true;
  }
  return topLayerInked(area);
}

/** Pixel alpha of the rendered canvas at a scene point (eraser checks). */
function alphaAt(x: number, y: number) {
  canvas.renderAll();
  return canvas.getContext().getImageData(x, y, 1, 1).data[3];
}

/** The last object's picture, and whether its record keeps exactly that picture's PNG. */
function lastPicture() {
  const image = canvas.getObjects().at(-1) as FabricImage | undefined;
  const element = image?.getElement();
  const src = image ? String(record(image).src) : null;
  const png = element instanceof HTMLCanvasElement ? element.toDataURL('image/png') : null;
  return { element: element?.tagName ?? null, src: src?.slice(0, 22) ?? null, samePng: src !== null && src === png };
}

/** Mouse up on a live stroke: how long until its object is on the canvas (ms). */
async function releaseTimed(x: number, y: number) {
  const before = canvas.getObjects().length;
  const start = performance.now();
  canvas.upperCanvasEl.dispatchEvent(new MouseEvent('mouseup', { clientX: x, clientY: y, bubbles: true, button: 0 }));
  while (canvas.getObjects().length === before) await tick();
  return performance.now() - start;
}

Object.assign(window, { harness: { finish, sharedSurfaceMatches, count: () => canvas.getObjects().length, mount, useBrush: (k: StrokeKind) => useBrush(k), settle, topLayerInked, inkedWithin, closeGate, openGate: () => openGate(), alphaAt, lastPicture, releaseTimed } });
