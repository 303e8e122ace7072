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

  private draw(ctx: CanvasRenderingContext2D): void {
    const zoom = this.canvas.getZoom();
    ctx.save();
    ctx.transform(...(this.canvas.viewportTransform as [number, number, number, number, number, number]));
    ctx.strokeStyle = GUIDE_COLOUR;
    ctx.lineWidth = 1 / zoom;
    ctx.setLineDash([4 / zoom, 3 / zoom]);
    ctx.beginPath();
    for (const guide of this.shown) {
      if (guide.axis === 'x') {
        ctx.moveTo(guide.at, guide.from);
        ctx.lineTo(guide.at, guide.to);
      } else {
        ctx.moveTo(guide.from, guide.at);
        ctx.lineTo(guide.to, guide.at);
      }
    }
    ctx.stroke();
    ctx.restore();
  }
}
