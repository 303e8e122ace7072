// The canvas part of a drawing's file text, written a few objects at a time between frames, so
// that serialising a large drawing for a save or an undo step never holds up drawing. The text is
// exactly the one JSON.stringify gives for the whole canvas object. It is also kept in pieces, one
// per object, that later texts share while their objects write the same: undo steps then cost
// the objects an edit changed, not the whole drawing each.
import type { FabricObject } from 'fabric';

/** A canvas's JSON taken apart: everything but the objects, the objects, and how one is written. */
export interface CanvasParts {
  shell: Record<string, unknown>;
  objects: readonly FabricObject[];
  write(object: FabricObject): object;
}

/** A canvas text as `head + objects.join(',') + tail`. */
export interface CanvasPieces {
  head: string;
  objects: readonly string[];
  tail: string;
}

export interface CanvasText {
  json: string;
  /** The same text as UTF-8, encoded a slice at a time as it was written; null when not. */
  bytes: Blob | null;
  pieces: CanvasPieces;
}

export const joinPieces = (pieces: CanvasPieces): string => pieces.head + pieces.objects.join(',') + pieces.tail;

/** Whether two canvas texts are the same (pieces shared between them compare at once). */
export const samePieces = (a: CanvasPieces, b: CanvasPieces): boolean =>
  a.head === b.head && a.tail === b.tail && a.objects.length === b.objects.length && a.objects.every((text, i) => text === b.objects[i]);

// The text last written for each object, handed out again while the object writes the same.
const lastWritten = new WeakMap<FabricObject, string>();

function writeObject(parts: CanvasParts, object: FabricObject): string {
  const text = JSON.stringify(parts.write(object));
  const last = lastWritten.get(object);
  if (last === text) return last;
  lastWritten.set(object, text);
  return text;
}

/** The canvas text in pieces, written at once. */
export function canvasPieces(parts: CanvasParts): CanvasPieces {
  const [head, tail] = around(parts.shell);
  return { head, objects: parts.objects.map((object) => writeObject(parts, object)), tail };
}

/** Work done before letting a frame through. */
const SLICE_MS = 6;

const nextTask = (): Promise<void> => new Promise((done) => setTimeout(done, 0));

/** Writes the canvas text in slices; null when `current` turns false between two slices. */
export async function writeCanvasText(parts: CanvasParts, current: () => boolean): Promise<CanvasText | null> {
  // Each slice's objects are joined as they are written, so that the end joins a few long pieces.
  const slices: string[] = [];
  // Each slice also as UTF-8: a save then sends the drawing without encoding it at once.
  const encoded: Array<Blob | string> = [];
  const objects: string[] = [];
  let slice: string[] = [];
  let sliceStart = performance.now();
  const close = (): void => {
    if (!slice.length) return;
    const text = slice.join(',');
    if (slices.length) encoded.push(',');
    slices.push(text);
    encoded.push(new Blob([text]));
    slice = [];
  };
  for (const object of parts.objects) {
    if (performance.now() - sliceStart > SLICE_MS) {
      close();
      await nextTask();
      if (!current()) return null;
      sliceStart = performance.now();
    }
    const text = writeObject(parts, object);
    slice.push(text);
    objects.push(text);
  }
  close();
  const [head, tail] = around(parts.shell);
  // Joined by concatenation, which the engine keeps as a rope: the whole text is copied only where
  // something reads it whole, not here in one go after the last slice.
  let json = head;
  slices.forEach((text, i) => (json += i ? `,${text}` : text));
  return {
    json: json + tail,
    bytes: new Blob([head, ...encoded, tail]),
    pieces: { head, objects, tail },
  };
}

/** The shell's JSON text before and after the objects of its `objects` array, key order kept. */
function around(shell: Record<string, unknown>): [string, string] {
  const members: string[] = [];
  let split = 0;
  for (const [key, value] of Object.entries(shell)) {
    if (key === 'objects') {
      split = members.push('"objects":[');
      continue;
    }
    const text = JSON.stringify(value);
    // JSON.stringify leaves out members whose value has no JSON text (undefined, functions).
    if (text !== undefined) members.push(`${JSON.stringify(key)}:${text}`);
  }
  const head = members.slice(0, split);
  const tail = members.slice(split);
  return [`{${head.join(',')}`, `]${tail.length ? ',' : ''}${tail.join(',')}}`];
}
