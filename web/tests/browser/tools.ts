// Browser side of the tool tests: run by tests/browser/tools.test.mjs through the harness.
import { Canvas, type FabricImage, type FabricObject, type TMat2D } from 'fabric';
import { CUSTOM_KEYS } from '../../src/model';
import type { StrokeKind } from '../../src/tools/brushes';
import { finaliseStroke } from '../../src/tools/finalise';
import type { DrawingStyle, ToolHost } from '../../src/tools/host';
import type { Sample } from '../../src/tools/sample';
import { StrokeBrush } from '../../src/tools/stroke-brush';

const record = (object: FabricObject) => object.toObject([...CUSTOM_KEYS]) as Record<string, unknown>;

/** Alpha statistics of an image object's pixels. */
async function alphaOf(image: FabricImage) {
  const element = image.getElement() as HTMLImageElement;
  if (!element.complete) await element.decode();
  const canvas = document.createElement('canvas');
  canvas.width = element.naturalWidth;
  canvas.height = element.naturalHeight;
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
  const glCanvas = document.createElement('canvas');
  if (options.noWebGL) glCanvas.getContext = () => null;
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
      glCanvas,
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

/** A live canvas whose free-drawing brush is a stroke brush; pointer input comes from the test. */
function mount(kind: StrokeKind) {
  document.body.style.margin = '0';
  canvas?.dispose();
  document.body.replaceChildren();
  const element = document.createElement('canvas');
  document.body.append(element);
  canvas = new Canvas(element, { width: 600, height: 400 });
  commits = 0;
  const host: ToolHost = {
    canvas,
    beginEdit() {},
    commit: () => void (commits += 1),
    style: () => style,
    devicePixelRatio: () => 1,
    switchTool() {},
    message() {},
    later: (work, land) => work.then(land),
  };
  canvas.isDrawingMode = true;
  useBrush = (next) => void (canvas.freeDrawingBrush = new StrokeBrush(canvas, host, next));
  useBrush(kind);
}

let useBrush: (kind: StrokeKind) => void = () => {};

/** Waits for a finalised stroke, then lists the canvas's records and samples the top layer. */
async function settle() {
  await new Promise((done) => setTimeout(done, 50));
  return { commits, records: canvas.getObjects().map(record).map((r) => ({ ...r, src: typeof r.src === 'string' ? r.src.slice(0, 22) : undefined })) };
}

/** Whether the top layer (live preview) has any painted pixel right now. */
function topLayerInked() {
  const ctx = canvas.contextTop;
  const { width, height } = ctx.canvas;
  const data = ctx.getImageData(0, 0, width, height).data;
  for (let i = 3; i < data.length; i += 4) if (data[i]) return true;
  return false;
}

/** Pixel alpha of the rendered canvas at a scene point (eraser checks). */
function alphaAt(x: number, y: number) {
  canvas.renderAll();
  return canvas.getContext().getImageData(x, y, 1, 1).data[3];
}

Object.assign(window, { harness: { finish, mount, useBrush: (k: StrokeKind) => useBrush(k), settle, topLayerInked, alphaAt } });
