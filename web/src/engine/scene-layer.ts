// A cached picture of the scene at one zoom, reaching beyond the screen, that is moved instead of
// redrawn while the view only pans. It holds the whole drawing when that is small enough at this
// zoom, else the view plus a margin. While the zoom changes quickly and a full picture is slow to
// draw, the old picture is shown scaled and the sharp one follows once the zoom rests.
import type { TMat2D } from 'fabric';
import { type Box, grow } from './scene-index';

export interface LayerFrame {
  vpt: TMat2D;
  /** Device pixels per CSS pixel of the canvas. */
  retina: number;
  /** Canvas size in CSS pixels. */
  width: number;
  height: number;
  /** The union of all objects' boxes, or null. */
  content: Box | null;
  /** Draws the objects meeting a scene box onto a context already set to scene units. */
  render(ctx: CanvasRenderingContext2D, box: Box): void;
  /** Asks for another frame without counting it as a change of the drawing. */
  settle(): void;
}

/** Zoom steps closer together than this count as one gesture. */
const GESTURE_MS = 150;
/** A picture that takes longer than this to draw is scaled during a zoom gesture. */
const SLOW_BUILD_MS = 24;
const MAX_SIDE = 8192;
/** Shadows and wide strokes reach a little beyond objects' boxes. */
const CONTENT_PAD = 48;

export class SceneLayer {
  private readonly canvas = document.createElement('canvas');
  /** The scene box the picture shows; null when there is none. */
  private box: Box | null = null;
  /** The picture holds the whole drawing: every view at its zoom can use it. */
  private whole = false;
  private zoom = 0;
  private retina = 1;
  private buildMs = 0;
  private lastDraw = 0;
  private settleTimer = 0;

  /** Forgets the picture (the drawing changed). */
  drop(): void {
    this.box = null;
    window.clearTimeout(this.settleTimer);
  }

  /** Shows the scene from the picture (drawing it first when needed); false when it cannot. */
  draw(ctx: CanvasRenderingContext2D, frame: LayerFrame): boolean {
    const [z, , , , vx, vy] = frame.vpt;
    const view: Box = { left: -vx / z, top: -vy / z, right: (frame.width - vx) / z, bottom: (frame.height - vy) / z };
    const now = performance.now();
    const gesture = now - this.lastDraw < GESTURE_MS;
    this.lastDraw = now;
    window.clearTimeout(this.settleTimer);
    const usable = this.box !== null && this.retina === frame.retina;
    if (usable && this.zoom === z && (this.whole || contains(this.box!, view))) return this.blit(ctx, frame);
    if (usable && this.zoom !== z && gesture && this.buildMs > SLOW_BUILD_MS) {
      this.settleTimer = window.setTimeout(() => frame.settle(), GESTURE_MS);
      return this.blit(ctx, frame);
    }
    const start = performance.now();
    if (!this.build(frame, view)) {
      this.drop();
      return false;
    }
    this.buildMs = performance.now() - start;
    return this.blit(ctx, frame);
  }

  /** Draws the picture around the view; false when even the view alone is too large for one. */
  private build(frame: LayerFrame, view: Box): boolean {
    const [z, , , , vx, vy] = frame.vpt;
    const r = frame.retina;
    const room = (MAX_SIDE / r - Math.max(frame.width, frame.height)) / 2 - 2;
    if (room < 0) return false;
    let box = grow(view, Math.min(room, Math.max(256, 0.3 * Math.max(frame.width, frame.height))) / z);
    this.whole = false;
    if (frame.content) {
      // The whole drawing, when it is small enough at this zoom, serves every pan at this zoom.
      const whole = grow(frame.content, CONTENT_PAD / z);
      const [w, h] = [(whole.right - whole.left) * z * r, (whole.bottom - whole.top) * z * r];
      if (w <= MAX_SIDE && h <= MAX_SIDE && w * h <= 4 * frame.width * frame.height * r * r) {
        box = whole;
        this.whole = true;
      }
    }
    // Start on a whole device pixel of the current view so that moving the picture by whole
    // pixels keeps it exactly where a fresh drawing would put it.
    const left = (Math.floor((box.left * z + vx) * r) / r - vx) / z;
    const top = (Math.floor((box.top * z + vy) * r) / r - vy) / z;
    box = { left, top, right: box.right, bottom: box.bottom };
    const width = Math.ceil((box.right - box.left) * z * r);
    const height = Math.ceil((box.bottom - box.top) * z * r);
    if (this.canvas.width !== width) this.canvas.width = width;
    if (this.canvas.height !== height) this.canvas.height = height;
    const ctx = this.canvas.getContext('2d')!;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, width, height);
    ctx.setTransform(z * r, 0, 0, z * r, -left * z * r, -top * z * r);
    frame.render(ctx, { left, top, right: left + width / (z * r), bottom: top + height / (z * r) });
    this.box = { left, top, right: left + width / (z * r), bottom: top + height / (z * r) };
    this.zoom = z;
    this.retina = r;
    return true;
  }

  private blit(ctx: CanvasRenderingContext2D, frame: LayerFrame): true {
    const box = this.box!;
    const [z, , , , vx, vy] = frame.vpt;
    const r = frame.retina;
    const x = (box.left * z + vx) * r;
    const y = (box.top * z + vy) * r;
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    if (z === this.zoom) ctx.drawImage(this.canvas, Math.round(x), Math.round(y));
    else ctx.drawImage(this.canvas, x, y, this.canvas.width * (z / this.zoom), this.canvas.height * (z / this.zoom));
    ctx.restore();
    return true;
  }
}

const contains = (outer: Box, inner: Box): boolean =>
  outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right && outer.bottom >= inner.bottom;

