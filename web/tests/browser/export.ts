// Browser side of the export tests: the export region, PNG, SVG, thumbnail and frame on a real
// Fabric canvas, run by tests/browser/export.test.mjs through the harness.
import { ActiveSelection, Canvas, Rect, type FabricObject } from 'fabric';
import { audienceFrame } from '../../src/export/frame';
import type { ExportScope } from '../../src/export/region';
import { type PngOptions, renderExportPng, renderExportSvg } from '../../src/export/render';
import { renderExportPdfSvg } from '../../src/export/pdf';
import { downloadName } from '../../src/export/quick';
import { thumbnail } from '../../src/export/thumbnail';
import { loadDocument } from '../../src/model/load';

let canvas: Canvas;

/** A canvas of the given CSS size holding the document's objects; `select` picks objects by index. */
async function mount(document: unknown, size = { width: 800, height: 600 }, select: number[] = []) {
  canvas?.dispose();
  window.document.body.replaceChildren();
  const element = window.document.createElement('canvas');
  window.document.body.append(element);
  canvas = new Canvas(element, { ...size, preserveObjectStacking: true });
  const { objects } = await loadDocument(document);
  for (const object of objects) canvas.add(object);
  const chosen = select.map((i) => canvas.getObjects()[i]!);
  if (chosen.length === 1) canvas.setActiveObject(chosen[0]!);
  else if (chosen.length > 1) canvas.setActiveObject(new ActiveSelection(chosen, { canvas }));
  return canvas.getObjects().map((o) => [o.type, o.getBoundingRect()]);
}

const light = (paper: string) => ({ paper, appearance: 'light' as const });

function pixels(raster: HTMLCanvasElement, points: [number, number][]): number[][] {
  const ctx = raster.getContext('2d')!;
  return points.map(([x, y]) => [...ctx.getImageData(x, y, 1, 1).data]);
}

async function png(scope: ExportScope, options: PngOptions, paper = 'white', probe: [number, number][] = []) {
  const raster = renderExportPng(canvas, scope, light(paper), options);
  if (!raster) return null;
  return { width: raster.width, height: raster.height, pixels: pixels(raster, probe) };
}

/** What an export must leave as it was: view, selection and visibility. */
function state() {
  return {
    view: [...canvas.viewportTransform],
    active: canvas.getActiveObjects().map((o) => canvas.getObjects().indexOf(o)),
    hidden: canvas.getObjects().filter((o: FabricObject) => !o.visible || o.excludeFromExport).length,
  };
}

/** Size of an encoded picture and its bottom-right pixel. */
async function decode(src: string) {
  const image = new Image();
  image.src = src;
  await image.decode();
  const out = window.document.createElement('canvas');
  Object.assign(out, { width: image.naturalWidth, height: image.naturalHeight });
  out.getContext('2d')!.drawImage(image, 0, 0);
  return { width: image.naturalWidth, height: image.naturalHeight, corner: pixels(out, [[image.naturalWidth - 1, image.naturalHeight - 1]])[0] };
}

async function frame(overlay: { width: number; height: number } | null, paper = 'white') {
  let layer: HTMLCanvasElement | null = null;
  if (overlay) {
    layer = window.document.createElement('canvas');
    Object.assign(layer, overlay);
    const ctx = layer.getContext('2d')!;
    ctx.fillStyle = '#ff0000';
    ctx.fillRect(0, 0, overlay.width, overlay.height);
  }
  return decode(`data:image/jpeg;base64,${audienceFrame(canvas, { paper: light(paper), overlay: layer })}`);
}

async function thumb() {
  const url = thumbnail(canvas);
  if (!url) return null;
  return { type: url.slice(5, url.indexOf(';')), ...(await decode(url)) };
}

function setView(view: [number, number, number, number, number, number]) {
  canvas.setViewportTransform(view);
}

Object.assign(window, {
  harness: {
    mount,
    png,
    state,
    setView,
    frame,
    thumb,
    svg: (scope: ExportScope) => renderExportSvg(canvas, scope),
    pdfSvg: (scope: ExportScope, paper: string) => renderExportPdfSvg(canvas, scope, light(paper)),
    downloadName: (iso: string) => downloadName('sketchloom-', 'png', new Date(iso)),
    /** Renders SVG text as the browser sees it; the colours at the probes. */
    async drawSvg(svg: string, probe: [number, number][]) {
      const image = new Image();
      image.src = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
      await image.decode();
      const out = window.document.createElement('canvas');
      Object.assign(out, { width: image.naturalWidth, height: image.naturalHeight });
      out.getContext('2d')!.drawImage(image, 0, 0);
      return pixels(out, probe);
    },
    clear: () => canvas.clear(),
    rect: (left: number, top: number, width: number, height: number) => {
      canvas.add(new Rect({ left, top, width, height, fill: '#000', strokeWidth: 0 }));
    },
  },
});
