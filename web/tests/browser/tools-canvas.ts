// Browser side of the canvas tool tests: the tool and view controllers on a real Fabric canvas.
import { Canvas, type FabricObject, Point, Rect } from 'fabric';
import { CUSTOM_KEYS } from '../../src/model';
import { loadDocument } from '../../src/model/load';
import { snapshot } from '../../src/model/snapshot';
import type { BrushKind } from '../../src/tools/brushes';
import type { EngineHost } from '../../src/tools/host';
import type { ToolName } from '../../src/tools/tool-keys';
import { mountMagnetPopover } from '../../src/tools/magnet-popover';
import { mountTools } from '../../src/tools/mount';
import { Tools } from '../../src/tools/tools';
import { ViewController } from '../../src/tools/view';

const record = (object: FabricObject) => {
  const r = object.toObject([...CUSTOM_KEYS]) as Record<string, unknown>;
  if (typeof r.src === 'string') r.src = r.src.slice(0, 16);
  return r;
};

let canvas: Canvas;
let tools: Tools;
let view: ViewController;
const log = { commits: 0, edits: 0, views: 0, messages: [] as string[], events: [] as unknown[] };

let ids = 0;

function mount(storage: Record<string, string> = {}, page = false) {
  document.body.style.margin = '0';
  canvas?.dispose();
  document.body.replaceChildren();
  const area = document.createElement('div');
  area.style.cssText = 'position:absolute;left:0;top:0;width:800px;height:600px';
  const element = document.createElement('canvas');
  area.append(element);
  document.body.append(area);
  canvas = new Canvas(element, { width: 800, height: 600 });
  Object.assign(log, { commits: 0, edits: 0, views: 0, messages: [], events: [] });
  const host: EngineHost = {
    canvas,
    beginEdit: () => void (log.edits += 1),
    commit: () => void (log.commits += 1),
    viewChanged: () => void (log.views += 1),
    devicePixelRatio: () => 1,
    message: (text) => void log.messages.push(text),
    t: (key) => ({ 'engine.textPlaceholder': 'Type here', 'inspect.brush': 'Brush', 'brush.pencil': 'Pencil', 'tool.pen': 'Pen' })[key] ?? key,
    later: (work, land) => work.then(land),
  };
  const store = { getItem: (k: string) => storage[k] ?? null, setItem: (k: string, v: string) => void (storage[k] = v) };
  if (page) {
    const dock = document.createElement('nav');
    dock.style.cssText = 'position:absolute;left:0;top:620px';
    dock.innerHTML = ['select', 'pen', 'eraser', 'rectangle'].map((t) => `<button data-tool="${t}">${t}</button>`).join('');
    const rulerX = document.createElement('canvas');
    const rulerY = document.createElement('canvas');
    rulerX.style.cssText = 'position:absolute;left:0;top:0;width:800px;height:20px';
    rulerY.style.cssText = 'position:absolute;left:0;top:0;width:20px;height:600px';
    const zoom = document.createElement('span');
    zoom.id = 'zoom';
    area.append(rulerX, rulerY);
    document.body.append(dock, zoom);
    const mounted = mountTools(host, { area, dock, rulerX, rulerY, zoomReadout: zoom }, { storage: store });
    tools = mounted.tools;
    view = mounted.view;
    const id = ++ids;
    window.addEventListener('keydown', (e) => id === ids && mounted.handleKey(e) && e.preventDefault());
    return { brush: tools.brushKind, follow: tools.magnetFollowZoom };
  }
  tools = new Tools(host, store);
  view = new ViewController(host, tools, area);
  const popover = document.createElement('div');
  popover.style.cssText = 'position:absolute;left:820px;top:0;width:60px';
  document.body.append(popover);
  mountMagnetPopover(popover, area, tools, (key) => key, { picked: () => void log.events.push(['picked']), placed: () => void log.events.push(['placed']) });
  for (const b of popover.querySelectorAll<HTMLElement>('button')) b.style.cssText = 'display:block;width:50px;height:50px';
  return { brush: tools.brushKind, follow: tools.magnetFollowZoom };
}

for (const name of ['sketchloom:tool', 'sketchloom:view'] as const) {
  window.addEventListener(name, (e) => log.events.push([name, (e as CustomEvent).detail]));
}

const state = () => ({
  tool: tools.tool,
  dockActive: [...document.querySelectorAll<HTMLElement>('[data-tool].active')].map((b) => b.dataset.tool),
  penTitle: document.querySelector<HTMLElement>('[data-tool="pen"]')?.title ?? null,
  zoomText: document.getElementById('zoom')?.textContent ?? null,
  rulerInk: [...document.querySelectorAll('canvas')].slice(-2).map((c) => {
    const d = c.getContext('2d')?.getImageData(0, 0, c.width, c.height).data ?? [];
    let n = 0;
    for (let i = 3; i < d.length; i += 4) if (d[i]) n += 1;
    return n;
  }),
  preset: tools.magnetPreset,
  brush: tools.brushKind,
  drawing: canvas.isDrawingMode,
  view: [...canvas.viewportTransform],
  records: canvas.getObjects().map(record),
  active: canvas.getActiveObject()?.type ?? null,
  editing: (canvas.getActiveObject() as { isEditing?: boolean } | undefined)?.isEditing ?? false,
  ...structuredClone(log),
});

const setTool = (tool: ToolName) => tools.setTool(tool);
const setBrushKind = (kind: BrushKind) => tools.setBrushKind(kind, true);
const setFollow = (on: boolean) => tools.setMagnetFollowZoom(on);
const placeMagnet = (x: number, y: number, preset: string) => tools.placeMagnet(new Point(x, y), preset);
const addRect = (left: number, top: number) => void canvas.add(new Rect({ left, top, width: 80, height: 60, fill: '#88aa44' }));
/** What the selection offers: its handles and whether it may scale and rotate. */
const selectionHandles = () => {
  const active = canvas.getActiveObject();
  return active && { count: canvas.getActiveObjects().length, controls: active.hasControls, scales: !active.lockScalingX, rotates: !active.lockRotation };
};
const zoomAt = (x: number, y: number, f: number) => view.zoomAt(x, y, f);
const zoomIn = () => view.zoomIn();
const fit = () => view.fitContent();

/** An image file drawn on a canvas: `noisy` makes the PNG larger than its WebP. */
async function pasteImage(width: number, height: number, type: string, noisy: boolean, at?: { x: number; y: number }, quality?: number) {
  const source = document.createElement('canvas');
  source.width = width;
  source.height = height;
  const ctx = source.getContext('2d')!;
  if (noisy) {
    const image = ctx.createImageData(width, height);
    for (let i = 0; i < image.data.length; i++) image.data[i] = (i * 2654435761) >>> 24;
    ctx.putImageData(image, 0, 0);
  } else {
    ctx.fillStyle = '#3060a0';
    ctx.fillRect(0, 0, width, height);
  }
  const blob = await new Promise<Blob>((done) => source.toBlob((b) => done(b!), type, quality));
  await tools.pasteImage(blob, at);
  return state();
}

/** Synthetic touch input on the canvas: [type, pointerId, x, y] steps. */
async function touch(steps: [string, number, number, number][]) {
  for (const [type, id, x, y] of steps) {
    canvas.upperCanvasEl.dispatchEvent(new PointerEvent(type, { pointerId: id, pointerType: 'touch', clientX: x, clientY: y, bubbles: true, isPrimary: id === 1, button: 0, buttons: type === 'pointerup' ? 0 : 1 }));
    await new Promise((done) => requestAnimationFrame(done));
  }
  await new Promise((done) => setTimeout(done, 50));
  return state();
}

/** Saves the canvas, loads the file again and compares the records. */
async function reopen() {
  const saved = JSON.parse(JSON.stringify(snapshot(canvas, 'paper')));
  const loaded = await loadDocument(saved);
  const again = loaded.objects.map((o) => o.toObject([...CUSTOM_KEYS]));
  return { partial: loaded.partial, same: JSON.stringify(again) === JSON.stringify(saved.json.objects), count: again.length };
}

Object.assign(window, { harness: { mount, state, setTool, setBrushKind, setFollow, placeMagnet, addRect, selectionHandles, zoomAt, zoomIn, fit, pasteImage, reopen, touch } });
