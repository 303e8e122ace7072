// The scene drawn in square tiles at the current zoom and reused while the view pans: a pan draws
// only the tiles it exposes (and a few ahead of it when the frame has time), a change redraws
// only the tiles its objects touch, and the tiles shown least recently are let go beyond a fixed
// number. Tiles are drawn within a time budget per frame, a few objects at a time (far out, one
// tile may hold thousands); until they are all there, the previous zoom's tiles stand in for the
// missing ones, scaled, or without those the view is drawn directly.
import type { TMat2D } from 'fabric';
import { type Box, grow } from './scene-index';

export interface TileFrame<T> {
  vpt: TMat2D;
  /** Device pixels per CSS pixel of the canvas. */
  retina: number;
  /** Canvas size in CSS pixels. */
  width: number;
  height: number;
  /** The objects meeting a scene box, in the order they are drawn. */
  objects(box: Box): T[];
  /** Draws objects onto a context set to scene units. */
  paint(ctx: CanvasRenderingContext2D, objects: T[]): void;
  /** Draws the objects of the view onto the screen's context as it stands. */
  direct(ctx: CanvasRenderingContext2D): void;
  /** Asks for another frame without counting it as a change of the drawing. */
  settle(): void;
}

/** Tile side in device pixels. */
export const TILE = 256;
/** Tiles with a picture kept at most (256 KB each), unless one screen needs more. */
const MAX_TILES = 384;
/** Time per frame for drawing the missing tiles of a new zoom while older tiles stand in. */
const ZOOM_BUDGET_MS = 12;
/** The same once the view has rested this long: no gesture waits for frames then. */
const REST_MS = 150;
const REST_BUDGET_MS = 40;
/** Time per frame (counted from the frame's start) for drawing tiles just outside the view. */
const AHEAD_BUDGET_MS = 6;
/** Pixels beyond its box that an object's antialiased edge may touch. */
export const EDGE = 2;
/** Pooled tile canvases kept for reuse. */
const POOL = 32;

/** Objects drawn between two looks at the clock. */
const SLICE = 16;

interface Tile<T> {
  /** Null where nothing is drawn. */
  canvas: HTMLCanvasElement | null;
  /** While the tile is being drawn: its objects and how many are done. */
  work?: { objects: T[]; done: number };
}

// Tile indices are packed into one number; ±2^25 tiles per axis is far beyond any scene.
const SPAN = 2 ** 25;
const keyOf = (i: number, j: number): number => (i + SPAN) * 2 * SPAN + (j + SPAN);

/** The tiles of one zoom. Tile (i, j) covers device pixels [i·TILE + ox, (i+1)·TILE + ox) of the scene at that zoom. */
class TileSet<T> {
  /** In order of last use, oldest first; unfinished tiles are not shown. */
  readonly tiles = new Map<number, Tile<T>>();
  pictures = 0;

  constructor(
    readonly zoom: number,
    readonly retina: number,
    readonly ox: number,
    readonly oy: number,
  ) {}

  get scale(): number {
    return this.zoom * this.retina;
  }

  /** The scene box of a tile. */
  box(i: number, j: number): Box {
    const s = this.scale;
    return { left: (i * TILE + this.ox) / s, top: (j * TILE + this.oy) / s, right: ((i + 1) * TILE + this.ox) / s, bottom: ((j + 1) * TILE + this.oy) / s };
  }

  /** The range of tiles [i0, i1] × [j0, j1] meeting a scene box. */
  range(box: Box): [number, number, number, number] {
    const s = this.scale;
    const at = (v: number, o: number) => Math.max(-SPAN + 1, Math.min(SPAN - 1, Math.floor((v * s - o) / TILE)));
    return [at(box.left, this.ox), at(box.right, this.ox), at(box.top, this.oy), at(box.bottom, this.oy)];
  }
}

/** The view as last drawn directly, in device pixels. */
interface Picture {
  canvas: HTMLCanvasElement;
  zoom: number;
  retina: number;
  vx: number;
  vy: number;
}

export class TileLayer<T> {
  private current: TileSet<T> | null = null;
  /** The last complete set of another zoom, standing in while the current one fills. */
  private previous: TileSet<T> | null = null;
  /** Where no older tiles can stand in, the last direct drawing of the view does. */
  private picture: Picture | null = null;
  /** The picture's canvas, kept for the next one: a new canvas of the view's size is slow to make. */
  private pictureCanvas: HTMLCanvasElement | null = null;
  private readonly pool: HTMLCanvasElement[] = [];
  /** When the view last changed. */
  private moved = 0;
  private lastView = '';

  /** Tiles with a picture, over both sets (for tests and benchmarks). */
  get pictures(): number {
    return (this.current?.pictures ?? 0) + (this.previous?.pictures ?? 0);
  }

  /** Whether the last frame showed every tile sharp, at its own zoom. */
  complete = true;

  /** Forgets every tile. */
  drop(): void {
    for (const set of [this.current, this.previous]) if (set) this.release(set);
    this.current = this.previous = null;
    this.dropPicture();
  }

  /** Forgets the tiles that a scene box (an object's old or new place) reaches. */
  invalidate(box: Box): void {
    if (this.previous) {
      this.release(this.previous);
      this.previous = null;
    }
    this.dropPicture();
    const set = this.current;
    if (!set) return;
    const [i0, i1, j0, j1] = set.range(grow(box, EDGE / set.zoom));
    if ((i1 - i0 + 1) * (j1 - j0 + 1) > set.tiles.size) {
      for (const key of [...set.tiles.keys()]) {
        const i = Math.floor(key / (2 * SPAN)) - SPAN;
        const j = (key % (2 * SPAN)) - SPAN;
        if (i >= i0 && i <= i1 && j >= j0 && j <= j1) this.forget(set, key);
      }
      return;
    }
    for (let i = i0; i <= i1; i++) for (let j = j0; j <= j1; j++) this.forget(set, keyOf(i, j));
  }

  /** Shows the scene from tiles, drawing those the view needs. */
  draw(ctx: CanvasRenderingContext2D, frame: TileFrame<T>): void {
    const start = performance.now();
    const [z, , , , vx, vy] = frame.vpt;
    const r = frame.retina;
    const view = `${z} ${vx} ${vy} ${r}`;
    if (view !== this.lastView) [this.lastView, this.moved] = [view, start];
    const resting = start - this.moved > REST_MS;
    if (!this.current || this.current.zoom !== z || this.current.retina !== r) this.rezoom(z, r, vx, vy);
    const set = this.current!;
    // The grid's origin on screen, in device pixels: whole while the view moves by whole pixels.
    const gx = Math.round(vx * r + set.ox);
    const gy = Math.round(vy * r + set.oy);
    const [w, h] = [frame.width * r, frame.height * r];
    const [i0, i1, j0, j1] = [Math.floor(-gx / TILE), Math.ceil((w - gx) / TILE) - 1, Math.floor(-gy / TILE), Math.ceil((h - gy) / TILE) - 1];

    const missing: Array<[number, number]> = [];
    for (let i = i0; i <= i1; i++) for (let j = j0; j <= j1; j++) if (!this.touch(set, keyOf(i, j))) missing.push([i, j]);
    const stand = this.previous;
    const picture = stand ? null : this.pictureFor(frame);
    // A zoom with nothing drawn yet and nothing to stand in: the view is drawn directly (each
    // object once, where tiles would draw those on their borders several times), and that
    // picture stands in while the tiles fill over the next frames.
    if (missing.length && !stand && !picture && !set.tiles.size) return this.drawDirect(ctx, frame);
    // The middle of the view first: with a budget, that is what is left sharp.
    const [ci, cj] = [(i0 + i1) / 2, (j0 + j1) / 2];
    missing.sort((a, b) => Math.hypot(a[0] - ci, a[1] - cj) - Math.hypot(b[0] - ci, b[1] - cj));
    const left = missing.filter(([i, j]) => !this.render(set, i, j, frame, start + (resting ? REST_BUDGET_MS : ZOOM_BUDGET_MS)));
    this.complete = left.length === 0;
    const rects = left.map(([i, j]): [number, number] => [i * TILE + gx, j * TILE + gy]);
    if (!this.complete && !stand && !(picture && covers(picture, rects, frame))) return this.drawDirect(ctx, frame);

    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    if (left.length && stand) this.standIn(ctx, stand, rects, frame);
    else if (left.length && picture) this.pictureIn(ctx, picture, rects, frame);
    for (let i = i0; i <= i1; i++) {
      for (let j = j0; j <= j1; j++) {
        const tile = set.tiles.get(keyOf(i, j));
        if (tile?.canvas && !tile.work) ctx.drawImage(tile.canvas, i * TILE + gx, j * TILE + gy);
      }
    }
    ctx.restore();

    if (this.complete && this.previous) {
      this.release(this.previous);
      this.previous = null;
    }
    if (this.complete) this.dropPicture();
    // The ring of tiles around the view, while this frame has time, so that a pan finds them drawn.
    let ahead = this.complete;
    if (ahead) {
      for (const [i, j] of ring(i0 - 1, i1 + 1, j0 - 1, j1 + 1)) {
        if (this.render(set, i, j, frame, start + (resting ? REST_BUDGET_MS : AHEAD_BUDGET_MS))) continue;
        ahead = false;
        break;
      }
    }
    this.evict(set, (i1 - i0 + 3) * (j1 - j0 + 3));
    if (!this.complete || !ahead) frame.settle();
  }

  /** Starts the tiles of a new zoom; the current ones stand in if they were all shown. */
  private rezoom(zoom: number, retina: number, vx: number, vy: number): void {
    if (this.current) {
      if (this.complete && this.current.pictures) {
        if (this.previous) this.release(this.previous);
        this.previous = this.current;
      } else this.release(this.current);
    }
    // The grid starts on a whole device pixel of this view, so that tiles land exactly where a
    // direct drawing of the view would put the objects.
    const ox = Math.round(vx * retina) - vx * retina;
    const oy = Math.round(vy * retina) - vy * retina;
    this.current = new TileSet(zoom, retina, ox, oy);
  }

  /** Draws the view directly and keeps that picture to stand in for the tiles still missing. */
  private drawDirect(ctx: CanvasRenderingContext2D, frame: TileFrame<T>): void {
    this.complete = false;
    frame.direct(ctx);
    const { width, height } = ctx.canvas;
    const [zoom, , , , vx, vy] = frame.vpt;
    const canvas = (this.pictureCanvas ??= document.createElement('canvas'));
    if (canvas.width !== width || canvas.height !== height) Object.assign(canvas, { width, height });
    const copy = canvas.getContext('2d')!;
    copy.clearRect(0, 0, width, height);
    copy.drawImage(ctx.canvas, 0, 0);
    this.picture = { canvas, zoom, retina: frame.retina, vx, vy };
    frame.settle();
  }

  /** The last direct picture if it is of this zoom (a pan moves it, nothing scales it). */
  private pictureFor(frame: TileFrame<T>): Picture | null {
    const picture = this.picture;
    return picture && picture.zoom === frame.vpt[0] && picture.retina === frame.retina ? picture : null;
  }

  /** Draws the last direct picture, moved with the view, inside the rectangles of tiles not drawn yet. */
  private pictureIn(ctx: CanvasRenderingContext2D, picture: Picture, rects: Array<[number, number]>, frame: TileFrame<T>): void {
    const [x, y] = pictureAt(picture, frame);
    ctx.save();
    ctx.beginPath();
    for (const [rx, ry] of rects) ctx.rect(rx, ry, TILE, TILE);
    ctx.clip();
    ctx.drawImage(picture.canvas, x, y);
    ctx.restore();
  }

  private dropPicture(): void {
    this.picture = null;
  }

  /** Draws the old zoom's tiles, scaled, inside the rectangles of tiles not drawn yet. */
  private standIn(ctx: CanvasRenderingContext2D, stand: TileSet<T>, rects: Array<[number, number]>, frame: TileFrame<T>): void {
    const [z, , , , vx, vy] = frame.vpt;
    const r = frame.retina;
    const k = (z * r) / stand.scale;
    ctx.save();
    ctx.beginPath();
    for (const [x, y] of rects) ctx.rect(x, y, TILE, TILE);
    ctx.clip();
    for (const [key, tile] of stand.tiles) {
      if (!tile.canvas || tile.work) continue;
      const i = Math.floor(key / (2 * SPAN)) - SPAN;
      const j = (key % (2 * SPAN)) - SPAN;
      ctx.drawImage(tile.canvas, (i * TILE + stand.ox) * k + vx * r, (j * TILE + stand.oy) * k + vy * r, TILE * k, TILE * k);
    }
    ctx.restore();
  }

  /** Draws a tile, or goes on with one begun, until a time; whether it is finished. */
  private render(set: TileSet<T>, i: number, j: number, frame: TileFrame<T>, until: number): boolean {
    const key = keyOf(i, j);
    let tile = set.tiles.get(key);
    if (tile && !tile.work) return true;
    if (performance.now() > until) return false;
    if (!tile) {
      const objects = frame.objects(grow(set.box(i, j), EDGE / set.zoom));
      tile = { canvas: null, work: { objects, done: 0 } };
      set.tiles.set(key, tile);
      if (!objects.length) {
        delete tile.work;
        return true;
      }
      tile.canvas = this.pool.pop() ?? Object.assign(document.createElement('canvas'), { width: TILE, height: TILE });
      set.pictures++;
      const ctx = tile.canvas.getContext('2d')!;
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.clearRect(0, 0, TILE, TILE);
    }
    const work = tile.work!;
    const ctx = tile.canvas!.getContext('2d')!;
    const s = set.scale;
    ctx.setTransform(s, 0, 0, s, -(i * TILE + set.ox), -(j * TILE + set.oy));
    while (work.done < work.objects.length) {
      if (work.done && performance.now() > until) return false;
      const next = Math.min(work.objects.length, work.done + SLICE);
      frame.paint(ctx, work.objects.slice(work.done, next));
      work.done = next;
    }
    delete tile.work;
    return true;
  }

  /** Marks a tile as just used; false when it is not there. */
  private touch(set: TileSet<T>, key: number): boolean {
    const tile = set.tiles.get(key);
    if (!tile) return false;
    set.tiles.delete(key);
    set.tiles.set(key, tile);
    return !tile.work;
  }

  /** Lets the least recently used tiles go beyond the limit (never those of the view and its ring). */
  private evict(set: TileSet<T>, needed: number): void {
    const limit = Math.max(MAX_TILES, 2 * needed);
    // Empty tiles cost little, but are bounded too.
    for (const key of set.tiles.keys()) {
      if (set.pictures <= limit && set.tiles.size <= 4 * limit) break;
      this.forget(set, key);
    }
  }

  private forget(set: TileSet<T>, key: number): void {
    const tile = set.tiles.get(key);
    if (!tile) return;
    set.tiles.delete(key);
    if (tile.canvas) {
      set.pictures--;
      this.recycle(tile.canvas);
    }
  }

  private release(set: TileSet<T>): void {
    for (const tile of set.tiles.values()) if (tile.canvas) this.recycle(tile.canvas);
    set.tiles.clear();
    set.pictures = 0;
  }

  private recycle(canvas: HTMLCanvasElement): void {
    if (this.pool.length < POOL) this.pool.push(canvas);
    else canvas.width = 0;
  }
}

/** Where a picture of this zoom lies on the screen now, in device pixels. */
function pictureAt<T>(picture: Picture, frame: TileFrame<T>): [number, number] {
  const r = frame.retina;
  return [(frame.vpt[4] - picture.vx) * r, (frame.vpt[5] - picture.vy) * r];
}

/** Whether a picture holds the on-screen part of every rectangle (a pan may have uncovered some). */
function covers<T>(picture: Picture, rects: Array<[number, number]>, frame: TileFrame<T>): boolean {
  const [x, y] = pictureAt(picture, frame);
  const [w, h] = [frame.width * frame.retina, frame.height * frame.retina];
  return rects.every(([rx, ry]) => {
    const [left, top] = [Math.max(rx, 0), Math.max(ry, 0)];
    const [right, bottom] = [Math.min(rx + TILE, w), Math.min(ry + TILE, h)];
    return right <= left || bottom <= top ||
      (left >= x && top >= y && right <= x + picture.canvas.width && bottom <= y + picture.canvas.height);
  });
}

/** The tiles on the border of a range. */
function* ring(i0: number, i1: number, j0: number, j1: number): Generator<[number, number]> {
  for (let i = i0; i <= i1; i++) {
    yield [i, j0];
    yield [i, j1];
  }
  for (let j = j0 + 1; j < j1; j++) {
    yield [i0, j];
    yield [i1, j];
  }
}
