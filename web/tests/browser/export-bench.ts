// Browser side of the export benchmark (bench/export/export.bench.mjs): a 1,000-object drawing
// exported as PNG (scale 2) and SVG, each beside the canvas library's own output of the same region.
import { Canvas, Ellipse, IText, Path, Rect } from 'fabric';
import { renderExportPdfSvg } from '../../src/export/pdf';
import { renderExportPng, renderExportSvg } from '../../src/export/render';
import { pngBlob } from '../../src/export/encode';
import { EXPORT_MARGIN, regionOf } from '../../src/export/region';

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
const paper = { paper: 'grid', appearance: 'light' as const };
let canvas: Canvas;

function mount(count: number): void {
  const element = document.createElement('canvas');
  document.body.append(element);
  canvas = new Canvas(element, { width: 1280, height: 800, preserveObjectStacking: true });
  for (let i = 0; i < count; i++) {
    const x = (i % 40) * 60;
    const y = Math.floor(i / 40) * 60;
    const kind = i % 4;
    canvas.add(
      kind === 0 ? new Rect({ left: x, top: y, width: 40, height: 30, fill: '#e0e4ea', stroke: '#1f2328', strokeWidth: 2 })
      : kind === 1 ? new Ellipse({ left: x, top: y, rx: 20, ry: 14, fill: '', stroke: '#3574d4', strokeWidth: 3 })
      : kind === 2 ? new Path(`M ${x} ${y} Q ${x + 20} ${y + 30} ${x + 40} ${y} T ${x + 50} ${y + 20}`, { fill: '', stroke: '#c0392b', strokeWidth: 4 })
      : new IText(`Note ${i}`, { left: x, top: y, fontSize: 14, fill: '#1f2328', fontFamily: 'DejaVu Sans' }),
    );
  }
}

async function time(run: () => Promise<unknown> | unknown, rounds: number): Promise<number> {
  const times: number[] = [];
  for (let i = 0; i < rounds; i++) {
    const start = performance.now();
    await run();
    times.push(performance.now() - start);
  }
  return median(times);
}

async function measure(rounds: number) {
  const region = regionOf(canvas.getObjects(), EXPORT_MARGIN.all);
  const fabricRegion = { left: region.left, top: region.top, width: region.width, height: region.height, multiplier: 2, format: 'png' as const };
  return {
    png: await time(() => pngBlob(renderExportPng(canvas, 'all', paper)!), rounds),
    pngFloor: await time(() => canvas.toBlob(fabricRegion), rounds),
    svg: await time(() => renderExportSvg(canvas, 'all'), rounds),
    svgFloor: await time(() => canvas.toSVG(), rounds),
  };
}

Object.assign(window, { harness: { mount, measure, pdfSvg: () => renderExportPdfSvg(canvas, 'all', paper) } });
