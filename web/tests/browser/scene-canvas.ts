// Browser side of the scene canvas tests: what a pan or zoom shows from tiles against a fresh
// drawing of the same view, objects changed meanwhile, the work a small change costs, and
// hit-testing through the index.
import { ActiveSelection, FabricObject, IText, Path, Point, Rect, Shadow, type TMat2D } from 'fabric';
// A second copy of the library, as it comes, to hold the engine's changes to it against.
import { Path as LibraryPath } from 'fabric/es';
import { SceneCanvas } from '../../src/engine/scene-canvas';
import { regionOf } from '../../src/export/region';

let canvas: SceneCanvas;

/** A canvas of 400 × 300 with a grid of coloured rectangles over 3000 × 3000 scene units. */
function mount(): void {
  canvas?.dispose();
  document.body.replaceChildren();
  document.body.style.margin = '0';
  const element = document.createElement('canvas');
  document.body.append(element);
  canvas = new SceneCanvas(element, { width: 400, height: 300, preserveObjectStacking: true, enableRetinaScaling: false });
  let i = 0;
  for (let x = 0; x < 3000; x += 150) {
    for (let y = 0; y < 3000; y += 110) {
      const colour = `hsl(${(i++ * 37) % 360} 70% 50%)`;
      const shadow = i % 5 ? undefined : new Shadow({ color: 'rgba(0, 0, 0, 0.5)', blur: 12, offsetX: 6, offsetY: 8 });
      canvas.add(new Rect({ left: x, top: y, width: 90 + (i % 5) * 20, height: 60, fill: colour, stroke: '#222', strokeWidth: 3, angle: i % 7 ? 0 : 20, shadow }));
    }
  }
  canvas.renderAll();
}

const pixelsOf = (element: HTMLCanvasElement): number[] =>
  Array.from(element.getContext('2d')!.getImageData(0, 0, element.width, element.height).data);

/** What the screen shows. */
const pixels = (): number[] => pixelsOf(canvas.getElement());

/** Fabric's own drawing of the same view, through its plain loop over every object. */
const reference = (): number[] => pixelsOf(canvas.toCanvasElement());

/** Pixels that differ by more than a rounding step in any channel. */
function differing(a: number[], b: number[]): number {
  let count = 0;
  for (let i = 0; i < a.length; i += 4) {
    if ([0, 1, 2, 3].some((k) => Math.abs(a[i + k]! - b[i + k]!) > 2)) count++;
  }
  return count;
}

/** Draws frames until the tiles of a new zoom have all been drawn. */
function settle(): void {
  for (let i = 0; i < 200 && !canvas.pictureComplete; i++) canvas.renderAndReset();
}

/** Views in sequence as a pan would set them, each drawn; then what Fabric alone draws for the last. */
function panAndCompare(views: TMat2D[]): { differing: number; painted: number } {
  for (const view of views) {
    canvas.setViewportTransform(view);
    canvas.renderAndReset();
  }
  settle();
  const shown = pixels();
  const fresh = reference();
  return { differing: differing(shown, fresh), painted: fresh.filter((v, i) => i % 4 === 3 && v > 0).length };
}

function pan(zoom: number, steps: number, dx: number, dy: number, from: [number, number] = [0, 0]): TMat2D[] {
  return Array.from({ length: steps }, (_, i) => [zoom, 0, 0, zoom, from[0] - dx * (i + 1), from[1] - dy * (i + 1)] as TMat2D);
}

/** Moves the object under a view point elsewhere during a pan, the way tools do (set + setCoords). */
function moveIntoView(): { differing: number } {
  canvas.setViewportTransform([1, 0, 0, 1, 0, 0]);
  canvas.renderAndReset();
  canvas.setViewportTransform([1, 0, 0, 1, -10, 0]);
  canvas.renderAndReset();
  const far = canvas.getObjects().at(-1)!;
  far.set({ left: 200, top: 120 });
  far.setCoords();
  canvas.requestRenderAll();
  canvas.renderAndReset();
  const afterMove = differing(pixels(), reference());
  canvas.setViewportTransform([1, 0, 0, 1, -20, 0]);
  canvas.renderAndReset();
  return { differing: Math.max(afterMove, differing(pixels(), reference())) };
}

/** Objects rendered into tiles while `work` runs. */
function rendersDuring(work: () => void): number {
  const render = FabricObject.prototype.render;
  let count = 0;
  FabricObject.prototype.render = function (this: FabricObject, ctx: CanvasRenderingContext2D) {
    if (ctx !== canvas.getContext()) count++;
    render.call(this, ctx);
  };
  try {
    work();
  } finally {
    FabricObject.prototype.render = render;
  }
  return count;
}

/**
 * Changes the look of objects in view the ways the editor does, each drawn at once: what the
 * screen shows against a fresh drawing, and how many objects the frame after each change drew.
 */
function changeInView(): Array<{ change: string; differing: number; rendered: number }> {
  canvas.setViewportTransform([1, 0, 0, 1, -40, -30]);
  canvas.renderAndReset();
  const [a, b, c, d] = canvas.getObjects();
  const changes: Array<[string, () => void]> = [
    ['a colour set', () => a!.set('fill', '#123456')],
    ['a move', () => {
      b!.set({ left: 260, top: 170 });
      b!.setCoords();
    }],
    ['a selection moved and let go', () => {
      const selection = new ActiveSelection([c!, d!], { canvas });
      canvas.setActiveObject(selection);
      canvas.renderAndReset();
      selection.set({ left: selection.left + 30, top: selection.top + 25 });
      selection.setCoords();
      canvas.renderAndReset();
      canvas.discardActiveObject();
    }],
    ['a removal', () => canvas.remove(a!)],
    ['a size set without re-filing', () => c!.set({ width: c!.width + 400 })],
    ['a property assigned without a trace', () => {
      b!.visible = false;
    }],
  ];
  return changes.map(([change, work]) => {
    // The tiles around the view too are drawn by now, as they are after a few idle frames.
    for (let i = 0; i < 30; i++) canvas.renderAndReset();
    work();
    canvas.requestRenderAll();
    const rendered = rendersDuring(() => {
      canvas.renderAndReset();
      settle();
    });
    return { change, differing: differing(pixels(), reference()), rendered };
  });
}

/**
 * Fills the canvas anew, as loading a drawing does, and draws frames that leave no time for tiles
 * (the clock jumps at every look): per frame, how many objects were drawn straight onto the screen
 * and how the picture differs from Fabric's own. The view pans before the last frames.
 */
function refillWithoutTime(frames: number, panAt: number): Array<{ direct: number; differing: number }> {
  const objects = canvas.getObjects();
  canvas.clear();
  canvas.add(...objects);
  const now = performance.now;
  let clock = now.call(performance);
  performance.now = () => (clock += 1000);
  const render = FabricObject.prototype.render;
  let direct = 0;
  FabricObject.prototype.render = function (this: FabricObject, ctx: CanvasRenderingContext2D) {
    if (ctx === canvas.getContext()) direct++;
    render.call(this, ctx);
  };
  try {
    return Array.from({ length: frames }, (_, i) => {
      direct = 0;
      canvas.setViewportTransform([0.5, 0, 0, 0.5, i < panAt ? -20 : -90, i < panAt ? -10 : -40]);
      canvas.renderAndReset();
      return { direct, differing: differing(pixels(), reference()) };
    });
  } finally {
    performance.now = now;
    FabricObject.prototype.render = render;
  }
}

/**
 * The content box the canvas keeps against the union of its objects' bounding boxes measured one by
 * one, after each of a few changes (the far edges moved out, then removed).
 */
function contentBoxes(): Array<{ kept: number[]; measured: number[] }> {
  const measure = (): number[] => {
    const region = regionOf(canvas.getObjects(), 0);
    return [region.left, region.top, region.left + region.width, region.top + region.height];
  };
  const keep = (): number[] => {
    const box = canvas.contentBox()!;
    return [box.left, box.top, box.right, box.bottom];
  };
  const out = [{ kept: keep(), measured: measure() }];
  const last = canvas.getObjects().at(-1)!;
  last.set({ left: 3400, top: 3300, angle: 30 });
  last.setCoords();
  out.push({ kept: keep(), measured: measure() });
  canvas.remove(last, canvas.getObjects()[0]!);
  out.push({ kept: keep(), measured: measure() });
  return out;
}

/** Pans a long way at zoom 2: how many tiles keep a picture at the end. */
function panFar(): number {
  for (let x = 0; x < 5000; x += 40) {
    canvas.setViewportTransform([2, 0, 0, 2, -x, -x / 2]);
    canvas.renderAndReset();
  }
  return canvas.tilePictures;
}

/** How texts split into the characters they are drawn and edited by, against Unicode segmentation. */
function graphemes(texts: string[]): Array<{ split: string[]; expected: string[] }> {
  const segmenter = new Intl.Segmenter(undefined, { granularity: 'grapheme' });
  return texts.map((text) => ({
    split: new IText(text).graphemeSplit(text),
    expected: Array.from(segmenter.segment(text), ({ segment }) => segment),
  }));
}

/** Paths of every command, seeded: where a path's box lands, here and in the library as it comes. */
function pathBoxes(count: number): Array<{ path: string; ours: number[]; library: number[] }> {
  let seed = 7;
  const random = () => ((seed = (seed * 16807) % 2147483647) / 2147483647);
  const n = () => Math.round((random() - 0.5) * 4000) / 10;
  const commands = [
    () => `L ${n()} ${n()}`, () => `Q ${n()} ${n()} ${n()} ${n()}`, () => `C ${n()} ${n()} ${n()} ${n()} ${n()} ${n()}`,
    () => `H ${n()}`, () => `v ${n()}`, () => `S ${n()} ${n()} ${n()} ${n()}`, () => `T ${n()} ${n()}`,
    () => `A ${Math.abs(n())} ${Math.abs(n())} ${n()} ${random() < 0.5 ? 0 : 1} ${random() < 0.5 ? 0 : 1} ${n()} ${n()}`,
    () => 'Z', () => `M ${n()} ${n()}`,
  ];
  const paths = ['M 0 0 Q 5 5 10 0 L 20 4', 'M 5 5', 'M 1 1 Z', 'M 0 0 C 10 10 20 20 30 30', 'M 0 0 Q 0 0 0 0', 'M -0 0 L 0 -0'];
  for (let i = 0; i < count; i++) {
    const parts = [`M ${n()} ${n()}`];
    for (let k = 1 + Math.floor(random() * 12); k > 0; k--) parts.push(commands[Math.floor(random() * commands.length)]!());
    paths.push(parts.join(' '));
  }
  const box = (p: { left: number; top: number; width: number; height: number; pathOffset: { x: number; y: number } }) =>
    [p.left, p.top, p.width, p.height, p.pathOffset.x, p.pathOffset.y];
  return paths.map((path) => ({ path, ours: box(new Path(path)), library: box(new LibraryPath(path)) }));
}

/** The object found under a scene point, as a click would find it. */
function targetAt(view: TMat2D, x: number, y: number): number {
  canvas.setViewportTransform(view);
  const found = canvas.searchPossibleTargets(canvas.getObjects(), new Point(x, y)).target;
  return found ? canvas.getObjects().indexOf(found) : -1;
}

const indexOfObjectAt = (x: number, y: number): number =>
  canvas.getObjects().findLastIndex((o) => o.containsPoint(new Point(x, y)));

Object.assign(window, { harness: { mount, contentBoxes, refillWithoutTime, panAndCompare, pan, moveIntoView, changeInView, panFar, graphemes, pathBoxes, targetAt, indexOfObjectAt } });
