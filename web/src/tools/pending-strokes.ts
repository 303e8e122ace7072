// Strokes released but not yet on the canvas. A natural-media stroke takes a while to render, and
// the next stroke may begin meanwhile: strokes land in the order they were drawn, whatever brush
// drew them, and each keeps its live picture on the top layer until it has landed.
import type { Canvas } from 'fabric';

interface Entry {
  /** The stroke's live picture in top-layer pixels, or null when it has none of its own. */
  picture: HTMLCanvasElement | null;
}

export class PendingStrokes {
  private readonly entries: Entry[] = [];
  private tail: Promise<void> = Promise.resolve();

  get size(): number {
    return this.entries.length;
  }

  /**
   * Lands a stroke after every stroke released before it: `land` gets `work` only once those are
   * on the canvas, and the entry leaves the queue (so its picture leaves the top layer) right after.
   */
  add<T>(picture: HTMLCanvasElement | null, work: Promise<T>, land: (ordered: Promise<T>) => Promise<void>): Promise<void> {
    const entry: Entry = { picture };
    this.entries.push(entry);
    const ordered = this.tail.then(() => work);
    const done = land(ordered).finally(() => this.entries.splice(this.entries.indexOf(entry), 1));
    this.tail = done.catch(() => {});
    return done;
  }

  /** Draws the pictures of the strokes still waiting, oldest first, over the whole context. */
  draw(ctx: CanvasRenderingContext2D): void {
    for (const { picture } of this.entries) {
      if (!picture) continue;
      ctx.save();
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.drawImage(picture, 0, 0, ctx.canvas.width, ctx.canvas.height);
      ctx.restore();
    }
  }
}

const queues = new WeakMap<Canvas, PendingStrokes>();

/** The queue of a canvas, shared by every brush drawing on it. */
export function pendingStrokes(canvas: Canvas): PendingStrokes {
  let queue = queues.get(canvas);
  if (!queue) queues.set(canvas, (queue = new PendingStrokes()));
  return queue;
}
