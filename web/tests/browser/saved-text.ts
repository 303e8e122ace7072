// Browser side of the saved-text tests: the drawing's text written between frames against the
// text the canvas serialises at once, and a change while it is being written.
import { ActiveSelection, Ellipse, Group, IText, Path, Rect } from 'fabric';
import type { CanvasEngine } from '../../src/engine/engine';
import { mountEngine } from './engine-page';

let engine: CanvasEngine | undefined;
const ID = '00000000-0000-4000-8000-000000000000';
/** The clock's part of the text differs between two calls. */
const timeless = (text: string): string => text.replace(/"updatedAt":\d+/, '"updatedAt":0');

/** A drawing of `n` mixed objects (groups, texts with characters JSON escapes), two of them selected. */
function mount(n: number): void {
  engine = mountEngine(engine);
  const canvas = engine.canvas;
  for (let i = 0; i < n; i++) {
    const at = { left: (i % 50) * 30, top: Math.floor(i / 50) * 30 };
    const kind = i % 4;
    canvas.add(
      kind === 0 ? new Rect({ ...at, width: 20, height: 10, fill: '#d94841' })
        : kind === 1 ? new Path('M 0 0 Q 5 5 10 0 L 20 4', { ...at, stroke: '#252c2a', fill: null })
          : kind === 2 ? new IText(`say "hi"\n\u2028 ünï ${i}`, { ...at, fontSize: 12 })
            : new Group([new Ellipse({ rx: 4, ry: 3 }), new Rect({ left: 6, width: 4, height: 4 })], at),
    );
  }
  const [, a, b] = canvas.getObjects();
  canvas.setActiveObject(new ActiveSelection([a!, b!], { canvas }));
  canvas.requestRenderAll();
}

/** The kept text after writing between frames, and the text serialised at once. */
async function written(): Promise<{ kept: string; canvasIsPart: boolean; bytesAreText: boolean; fresh: string }> {
  await engine!.prepareText();
  const kept = engine!.documentText(ID);
  const fresh = engine!.documentText(ID, true);
  return {
    kept: timeless(kept.text),
    canvasIsPart: kept.canvas() === JSON.stringify((JSON.parse(kept.text) as { json: unknown }).json),
    // The bytes a save sends were encoded a slice at a time while the text was written.
    bytesAreText: (await kept.bytes().text()) === kept.text && (await kept.canvasBytes().text()) === kept.canvas(),
    fresh: timeless(fresh.text),
  };
}

/** Starts writing, moves the first object (already written) while the writing is under way, then reads the text. */
async function changedWhileWriting(): Promise<{ left: number; matchesFresh: boolean }> {
  const e = engine!;
  const writing = e.prepareText();
  await new Promise((done) => setTimeout(done, 0));
  const first = e.canvas.getObjects()[0]!;
  first.set({ left: 12345 });
  first.setCoords();
  e.canvas.requestRenderAll();
  await writing;
  const text = e.documentText(ID).text;
  const saved = JSON.parse(text) as { json: { objects: Array<{ left: number }> } };
  return { left: saved.json.objects[0]!.left, matchesFresh: timeless(text) === timeless(e.documentText(ID, true).text) };
}

/** Moves an object the way a tool does, inside an undo step; `written` lets the text be written between frames first. */
async function move(index: number, left: number, written: boolean): Promise<void> {
  const e = engine!;
  if (written) await e.prepareText();
  e.beginEdit();
  const object = e.canvas.getObjects()[index]!;
  object.set({ left });
  object.setCoords();
  e.commit();
}

/**
 * Two moves (one from text written between frames, one serialised at once), then a click that
 * changed nothing: how much of the two undo steps' text is shared, and where undo and redo lead.
 */
async function undoSteps(): Promise<{ shared: number; objects: number; lefts: number[][] }> {
  const e = engine!;
  e.canvas.discardActiveObject();
  const lefts: number[][] = [];
  const read = () => lefts.push([0, 1].map((i) => e.canvas.getObjects()[i]!.left));
  read();
  await move(0, 500, true);
  await move(1, 600, false);
  e.beginEdit();
  e.commit();
  const steps = (e as unknown as { steps: { history: { undoList: Array<{ objects: string[] }> } } }).steps.history.undoList;
  const [first, second] = steps.slice(-2).map((step) => step.objects);
  const shared = first!.filter((text, i) => text === second![i]).length;
  for (const travel of ['undo', 'undo', 'redo', 'redo'] as const) {
    await e[travel]();
    read();
  }
  return { shared, objects: first!.length, lefts };
}

Object.assign(window, { harness: { mount, written, changedWhileWriting, undoSteps } });
