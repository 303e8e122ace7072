// Browser side of the brush benchmark (bench/tools/strokes.bench.mjs): input-to-ink latency on a
// live canvas and the cost of finalising a long stroke, per brush.
import { Canvas } from 'fabric';
import { BRUSH_KINDS, type StrokeKind } from '../../src/tools/brushes';
import { MarkerStroke, finaliseStroke } from '../../src/tools/finalise';
import type { ToolHost } from '../../src/tools/host';
import { NaturalPreview } from '../../src/tools/natural-preview';
import { defaultTextStyle } from '../../src/tools/tools';
import { StrokeBrush } from '../../src/tools/stroke-brush';

const frame = () => new Promise<number>((done) => requestAnimationFrame(() => done(performance.now())));
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
const p95 = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length * 0.95)]!;

function mount(kind: StrokeKind): Canvas {
  document.body.replaceChildren();
  document.body.style.margin = '0';
  const element = document.createElement('canvas');
  document.body.append(element);
  const canvas = new Canvas(element, { width: 1200, height: 800 });
  const host: ToolHost = {
    canvas,
    beginEdit() {},
    commit() {},
    style: () => ({ colour: '#252c2a', token: 'ink', width: 5, fill: 'transparent', outlineHidden: false, text: defaultTextStyle() }),
    devicePixelRatio: () => 1,
    switchTool() {},
    message() {},
    later: (work, land) => work.then(land),
  };
  canvas.isDrawingMode = true;
  canvas.freeDrawingBrush = new StrokeBrush(canvas, host, kind);
  return canvas;
}

// Fabric listens to mouse events unless pointer events are enabled.
const pointer = (type: string, x: number, y: number) =>
  new MouseEvent(type, { clientX: x, clientY: y, bubbles: true, button: 0, buttons: type === 'mouseup' ? 0 : 1 });

/** Pointer event to the frame that shows it on the top layer, for `moves` moves; plus the preview work per move. */
async function latency(kind: StrokeKind, moves: number) {
  const canvas = mount(kind);
  const target = canvas.upperCanvasEl;
  target.dispatchEvent(pointer('mousedown', 100, 400));
  const toInk: number[] = [];
  const work: number[] = [];
  // The brush's frame callback (preview drawing), timed from outside.
  const brush = canvas.freeDrawingBrush as unknown as { showFrame(): void };
  const show = brush.showFrame.bind(brush);
  let drawn = 0;
  brush.showFrame = () => {
    const t = performance.now();
    show();
    drawn = performance.now() - t;
  };
  for (let i = 1; i <= moves; i++) {
    const x = 100 + i * 4;
    const y = 400 + Math.sin(i / 10) * 120;
    const start = performance.now();
    target.dispatchEvent(pointer('mousemove', x, y));
    const handled = performance.now() - start;
    const shown = await frame(); // the brush's own frame callback was queued first and has drawn
    toInk.push(shown - start);
    work.push(handled + drawn);
  }
  target.dispatchEvent(pointer('mouseup', 100 + moves * 4, 400));
  await new Promise((done) => setTimeout(done, 50));
  return { median: median(toInk), p95: p95(toInk), work: median(work), workP95: p95(work) };
}

/** Finalising a stroke of `points` samples, `runs` times; the marker reuses its live raster unless `scratch`. */
async function finalise(kind: StrokeKind, points: number, runs: number, scratch = false) {
  const samples = Array.from({ length: points }, (_, i) => ({ x: 50 + (i % 500) * 2, y: 100 + Math.floor(i / 500) * 120 + Math.sin(i / 12) * 30, time: i * 8 }));
  const times: number[] = [];
  for (let r = 0; r < runs; r++) {
    let marker: MarkerStroke | null = null;
    if (kind === 'marker' && !scratch) {
      marker = new MarkerStroke([1, 0, 0, 1, 0, 0], 5, 1200, 800, 1, '#252c2a');
      for (const sample of samples) marker.add(sample);
    }
    const start = performance.now();
    await finaliseStroke({
      kind, samples, marker, style: { colour: '#252c2a', token: 'ink', width: 5 }, view: [1, 0, 0, 1, 0, 0],
      canvasWidth: 1200, canvasHeight: 800, devicePixelRatio: 1, seed: 7 + r,
    });
    times.push(performance.now() - start);
  }
  return median(times);
}

/** One live-preview frame of a natural-media brush (p5.brush draw + grey conversion of the changed area). */
function previewFrame(kind: 'pencil' | 'watercolor', frames: number) {
  const preview = new NaturalPreview(kind, [1, 0, 0, 1, 0, 0], 5, 1200, 800, 1, [37, 44, 42], 11);
  const times: number[] = [];
  for (let i = 0; i < frames; i++) {
    preview.add({ x: 100 + i * 4, y: 400 + Math.sin(i / 10) * 120 });
    const start = performance.now();
    preview.frame();
    times.push(performance.now() - start);
  }
  return { median: median(times), p95: p95(times) };
}

const kinds: StrokeKind[] = [...BRUSH_KINDS, 'eraser'];
Object.assign(window, { harness: { latency, finalise, previewFrame, kinds: () => kinds } });
