// Browser side of the brush benchmark (bench/tools/strokes.bench.mjs): input-to-ink latency on a
// live canvas, the cost of finalising a long stroke per brush, and what finalising a pencil or
// watercolor stroke does to the frames around it and to the next stroke.
import { Canvas } from 'fabric';
import { BRUSH_KINDS, type StrokeKind } from '../../src/tools/brushes';
import { MarkerStroke, finaliseStroke } from '../../src/tools/finalise';
import type { ToolHost } from '../../src/tools/host';
import { NaturalPreview } from '../../src/tools/natural-preview';
import { defaultTextStyle } from '../../src/tools/tools';
import { StrokeBrush } from '../../src/tools/stroke-brush';

const frame = () => new Promise<number>((done) => requestAnimationFrame(() => done(performance.now())));
const tick = (ms = 0) => new Promise((done) => setTimeout(done, ms));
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
  await tick(50);
  return { median: median(toInk), p95: p95(toInk), work: median(work), workP95: p95(work) };
}

/** A track of `points` samples in rows of 500 across the canvas, as the finalise figures use. */
const trackOf = (points: number) =>
  Array.from({ length: points }, (_, i) => ({ x: 50 + (i % 500) * 2, y: 100 + Math.floor(i / 500) * 120 + Math.sin(i / 12) * 30, time: i * 8 }));

/**
 * Finalising a stroke of `points` samples, `runs` times, until its object exists. The marker, and
 * the pencil when `live`, reuse their live raster painted beforehand as when drawing.
 */
async function finalise(kind: StrokeKind, points: number, runs: number, live = true) {
  const samples = trackOf(points);
  const times: number[] = [];
  for (let r = 0; r < runs; r++) {
    let marker: MarkerStroke | null = null;
    let natural: NaturalPreview | null = null;
    if (kind === 'marker' && live) {
      marker = new MarkerStroke([1, 0, 0, 1, 0, 0], 5, 1200, 800, 1, '#252c2a');
      for (const sample of samples) marker.add(sample);
    }
    if (kind === 'pencil' && live) {
      natural = new NaturalPreview('pencil', [1, 0, 0, 1, 0, 0], 5, 1200, 800, 1, [37, 44, 42], 7 + r);
      for (const [i, sample] of samples.entries()) {
        natural.add(sample);
        if (i % 8 === 7) natural.frame();
      }
      await natural.finish();
    }
    const start = performance.now();
    await finaliseStroke({
      kind, samples, marker, natural, style: { colour: '#252c2a', token: 'ink', width: 5 }, view: [1, 0, 0, 1, 0, 0],
      canvasWidth: 1200, canvasHeight: 800, devicePixelRatio: 1, seed: 7 + r,
    });
    times.push(performance.now() - start);
  }
  return median(times);
}

/**
 * Draws a stroke of `points` samples with the live brush (a few samples per frame, as a hand
 * would), releases it and, a moment later, starts the next stroke. Measured from the release:
 * the longest gap between frames and the longest task until the stroke has landed, how long the
 * next stroke's press waited and took, and when that stroke's first ink showed; and when the
 * released stroke landed on the canvas.
 */
async function release(kind: StrokeKind, points: number) {
  const canvas = mount(kind);
  const target = canvas.upperCanvasEl;
  const samples = trackOf(points);
  target.dispatchEvent(pointer('mousedown', samples[0]!.x, samples[0]!.y));
  for (let i = 1; i < samples.length; i++) {
    target.dispatchEvent(pointer('mousemove', samples[i]!.x, samples[i]!.y));
    if (i % 8 === 0) await frame();
  }
  await frame();
  await frame();
  const longest: { start: number; duration: number }[] = [];
  const longtasks = new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) longest.push({ start: entry.startTime, duration: entry.duration });
  });
  longtasks.observe({ type: 'longtask', buffered: false });
  const frames: number[] = [];
  let landed = 0;
  let running = true;
  const loop = (t: number) => {
    frames.push(t);
    if (running) requestAnimationFrame(loop);
  };
  requestAnimationFrame(loop);
  // The same loop with nothing to do, for the noise floor of this machine.
  const quiet = performance.now();
  await tick(500);
  const idle = Math.max(0, ...frames.slice(1).map((t, i) => (frames[i]! >= quiet ? t - frames[i]! : 0)));
  await frame();
  const start = performance.now();
  target.dispatchEvent(pointer('mouseup', samples.at(-1)!.x, samples.at(-1)!.y));
  // The next stroke starts a moment later, away from the first.
  const asked = performance.now();
  const pressed = await new Promise<{ waited: number; took: number }>((done) =>
    setTimeout(() => {
      const t = performance.now();
      target.dispatchEvent(pointer('mousedown', 600, 700));
      target.dispatchEvent(pointer('mousemove', 640, 720));
      done({ waited: t - asked, took: performance.now() - t });
    }, 0),
  );
  let firstInk = 0;
  const ctx = canvas.contextTop;
  while (!landed || !firstInk) {
    await frame();
    if (!landed && canvas.getObjects().length) landed = performance.now() - start;
    if (!firstInk && ctx.getImageData(590, 690, 60, 40).data.some((v, i) => i % 4 === 3 && v > 0)) firstInk = performance.now() - start;
    if (performance.now() - start > 20000) break;
  }
  target.dispatchEvent(pointer('mouseup', 640, 720));
  await tick(100);
  running = false;
  longtasks.disconnect();
  const end = start + landed;
  let gap = 0;
  for (let i = 1; i < frames.length; i++) if (frames[i]! > start && frames[i - 1]! < end) gap = Math.max(gap, frames[i]! - Math.max(frames[i - 1]!, start));
  const task = Math.max(0, ...longest.filter((t) => t.start + t.duration > start && t.start < end).map((t) => t.duration));
  await tick(200);
  return { idle, landed, gap, task, waited: pressed.waited, took: pressed.took, firstInk };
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
Object.assign(window, { harness: { latency, finalise, release, previewFrame, kinds: () => kinds } });
