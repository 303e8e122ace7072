// Browser side of the large-drawing benchmark (bench/canvas/large-drawing.bench.mjs): the real
// canvas engine in a 1280 × 800 area, a seeded drawing opened, panned, fitted and autosaved.
import { CanvasEngine } from '../../src/engine/engine';
// @ts-expect-error the generator is plain JavaScript shared with the application benchmark
import { seededDrawing } from '../../../bench/canvas/seeded-drawing.mjs';

const frame = () => new Promise<number>((done) => requestAnimationFrame(() => done(performance.now())));
const sorted = (values: number[]) => [...values].sort((a, b) => a - b);
const median = (values: number[]) => sorted(values)[Math.floor(values.length / 2)] ?? 0;
const p95 = (values: number[]) => sorted(values)[Math.floor(values.length * 0.95)] ?? 0;

let engine: CanvasEngine | null = null;
/** The time each autosave's text took on the main thread at once (the part not written between frames). */
const saves: number[] = [];

function mount(): CanvasEngine {
  document.body.style.margin = '0';
  document.body.replaceChildren();
  const paper = document.createElement('div');
  paper.style.cssText = 'position:absolute;left:0;top:0;width:1280px;height:800px;overflow:hidden';
  const drawing = document.createElement('canvas');
  paper.append(drawing);
  const dock = document.createElement('nav');
  document.body.append(paper, dock);
  const created = new CanvasEngine(drawing, paper, { elements: { dock }, message: () => {}, t: (key) => key });
  created.setTool('select');
  // The page's autosave: 400 ms after the last change, the texts that would go to disk and to the draft.
  let timer = 0;
  created.onChange(() => {
    clearTimeout(timer);
    timer = window.setTimeout(async () => {
      await created.prepareText();
      const start = performance.now();
      const saved = created.documentText('00000000-0000-4000-8000-000000000000');
      if (saved.text) saves.push(performance.now() - start);
    }, 400);
  });
  return created;
}

/**
 * Opens a seeded drawing of n objects from its file's text, as the editor does (parse, then load);
 * the time until the first frame after it is quiet.
 */
async function open(n: number): Promise<number> {
  engine = mount();
  const text = JSON.stringify(seededDrawing(n));
  await frame();
  const start = performance.now();
  await engine.load(JSON.parse(text), null, true);
  await frame();
  await frame();
  return performance.now() - start;
}

/** Pans 10 px per frame for `seconds`; frame times (median, p95) and frames per second. */
async function pan(seconds = 3): Promise<{ fps: number; median: number; p95: number }> {
  const e = engine!;
  const times: number[] = [];
  let last = await frame();
  const end = last + seconds * 1000;
  let count = 0;
  while (last < end) {
    const v = e.viewTransform();
    e.tools.view.setView([v[0], 0, 0, v[3], v[4] - 10, v[5] - 5]);
    const now = await frame();
    times.push(now - last);
    last = now;
    count++;
  }
  const total = times.reduce((a, b) => a + b, 0);
  return { fps: (count * 1000) / total, median: median(times), p95: p95(times) };
}

/** Zoom to fit until its first frame is drawn, and until the whole view is sharp. */
async function fit(): Promise<{ first: number; sharp: number }> {
  await frame();
  const start = performance.now();
  engine!.tools.view.fitContent();
  await frame();
  await frame();
  const first = performance.now() - start;
  // Pages drawn without tiles have no partial pictures.
  for (let i = 0; i < 600 && engine!.canvas.pictureComplete === false; i++) await frame();
  return { first, sharp: performance.now() - start };
}

/** The longest frame interval over `ms` after a pan ends (the autosave falls inside it). */
async function stallAfterPan(ms = 1500): Promise<{ longest: number; longestTask: number; saves: number; saveWork: number }> {
  saves.length = 0;
  // The longest task on the main thread: unlike frame intervals, not lengthened by other processes' load.
  let longestTask = 0;
  const observer = new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) longestTask = Math.max(longestTask, entry.duration);
  });
  observer.observe({ type: 'longtask' });
  await pan(0.3);
  let longest = 0;
  let last = await frame();
  const end = last + ms;
  while (last < end) {
    const now = await frame();
    longest = Math.max(longest, now - last);
    last = now;
  }
  observer.disconnect();
  return { longest, longestTask, saves: saves.length, saveWork: Math.max(0, ...saves) };
}

/**
 * After one edit of one object, the longest frame interval while the edit is drawn (the first
 * 300 ms) and after it, while the autosave 400 ms later runs (up to 1.5 s).
 */
async function stallAfterEdit(): Promise<{ edit: number; autosave: number; longestTask: number; saves: number; saveWork: number }> {
  const e = engine!;
  await e.prepareText();
  saves.length = 0;
  let longestTask = 0;
  const observer = new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) longestTask = Math.max(longestTask, entry.duration);
  });
  observer.observe({ type: 'longtask' });
  let last = await frame();
  const start = last;
  const object = e.canvas.getObjects()[0]!;
  e.beginEdit();
  object.set({ opacity: object.opacity === 1 ? 0.9 : 1 });
  e.commit();
  let edit = 0;
  let autosave = 0;
  while (last < start + 1500) {
    const now = await frame();
    if (last < start + 300) edit = Math.max(edit, now - last);
    else autosave = Math.max(autosave, now - last);
    last = now;
  }
  observer.disconnect();
  return { edit, autosave, longestTask, saves: saves.length, saveWork: Math.max(0, ...saves) };
}

/** Edits `count` objects one after another, each an undo step, with the text written between them. */
async function edits(count: number): Promise<void> {
  const e = engine!;
  const objects = e.canvas.getObjects();
  for (let i = 0; i < count; i++) {
    await e.prepareText();
    e.beginEdit();
    const object = objects[(i * 37) % objects.length]!;
    object.set({ left: object.left + 5 });
    object.setCoords();
    e.commit();
  }
  await e.prepareText();
}

Object.assign(window, { harness: { open, pan, fit, stallAfterPan, stallAfterEdit, edits } });
