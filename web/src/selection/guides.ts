// The magenta alignment guides, drawn over the drawing after each render of the canvas itself —
// never into exports or frame captures, which render into other contexts.
import type { Canvas } from 'fabric';
import type { Guide } from './snapping';

export const GUIDE_COLOUR = '#e548a5';

export class Guides {
  private shown: Guide[] = [];

  constructor(private readonly canvas: Canvas, private readonly visible: () => boolean) {
    canvas.on('after:render', ({ ctx }) => {
      if (ctx === canvas.getContext() && this.shown.length && this.visible()) this.draw(ctx);
    });
  }

  get current(): readonly Guide[] {
    return this.shown;
  }

  show(guides: Guide[]): void {
    if (!guides.length && !this.shown.length) return;
    this.shown = guides;
    this.canvas.requestRenderAll();
  }

  clear(): void {
    this.show([]);
  }

  /** Drawn in screen pixels (1 wide, dashes 4 and 3 — 1/zoom, 4/zoom, 3/zoom in scene units), on pixel centres so they stay crisp. */
  private draw(ctx: CanvasRenderingContext2D): void {
    const [zoom, , , , tx, ty] = this.canvas.viewportTransform;
    const crisp = (value: number) => Math.round(value) + 0.5;
    ctx.save();
    ctx.strokeStyle = GUIDE_COLOUR;
    ctx.lineWidth = 1;
    ctx.setLineDash([4, 3]);
    ctx.beginPath();
    for (const guide of this.shown) {
      if (guide.axis === 'x') {
        const x = crisp(guide.at * zoom + tx);
        ctx.moveTo(x, guide.from * zoom + ty);
        ctx.lineTo(x, guide.to * zoom + ty);
      } else {
        const y = crisp(guide.at * zoom + ty);
        ctx.moveTo(guide.from * zoom + tx, y);
        ctx.lineTo(guide.to * zoom + tx, y);
      }
    }
    ctx.stroke();
    ctx.restore();
  }
}
