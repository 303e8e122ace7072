// The two rulers along the top and left edges of the canvas area.
import { rulerUnit } from './view-math';

export const RULERS_STORAGE = 'studio-rulers';

export interface RulerColours {
  text: string;
  tick: string;
}

/**
 * Draws one ruler. `offset` is the screen position of the paper's top-left corner along the
 * ruler (the view translation) and `zoom` the scale; coordinates are labelled in scene units.
 */
export function drawRuler(canvas: HTMLCanvasElement, vertical: boolean, zoom: number, offset: number, colours: RulerColours, dpr: number): void {
  const cssLength = vertical ? canvas.clientHeight : canvas.clientWidth;
  const cssThickness = vertical ? canvas.clientWidth : canvas.clientHeight;
  canvas.width = Math.round((vertical ? cssThickness : cssLength) * dpr);
  canvas.height = Math.round((vertical ? cssLength : cssThickness) * dpr);
  const ctx = canvas.getContext('2d')!;
  ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  ctx.font = '9px monospace';
  ctx.fillStyle = colours.text;
  ctx.strokeStyle = colours.tick;
  ctx.lineWidth = 1;
  const unit = rulerUnit(zoom);
  const first = Math.floor(-offset / zoom / unit);
  const last = Math.ceil((cssLength - offset) / zoom / unit);
  ctx.beginPath();
  for (let i = first; i <= last; i++) {
    const scene = i * unit;
    const at = Math.round(offset + scene * zoom) + 0.5;
    const major = i % 5 === 0;
    const length = major ? 6 : 3;
    if (vertical) {
      ctx.moveTo(cssThickness - length, at);
      ctx.lineTo(cssThickness, at);
    } else {
      ctx.moveTo(at, cssThickness - length);
      ctx.lineTo(at, cssThickness);
    }
    if (!major) continue;
    const label = String(Math.round(scene * 100) / 100);
    if (vertical) {
      ctx.save();
      ctx.translate(cssThickness - 8, at - 2);
      ctx.rotate(-Math.PI / 2);
      ctx.fillText(label, 0, 0);
      ctx.restore();
    } else {
      ctx.fillText(label, at + 2, cssThickness - 8);
    }
  }
  ctx.stroke();
}

/** The pair of rulers, shown or hidden as remembered. */
export class Rulers {
  shown: boolean;

  constructor(
    private readonly top: HTMLCanvasElement,
    private readonly left: HTMLCanvasElement,
    private readonly styleSource: HTMLElement,
    private readonly storage: Pick<Storage, 'getItem' | 'setItem'>,
  ) {
    this.shown = storage.getItem(RULERS_STORAGE) === 'true';
    this.apply();
  }

  toggle(): void {
    this.shown = !this.shown;
    this.storage.setItem(RULERS_STORAGE, String(this.shown));
    this.apply();
  }

  redraw(view: readonly number[]): void {
    if (!this.shown) return;
    const css = getComputedStyle(this.styleSource);
    const colours = { text: css.getPropertyValue('--canvas-soft').trim() || '#888', tick: css.getPropertyValue('--ruler-tick').trim() || '#aaa' };
    const dpr = window.devicePixelRatio || 1;
    drawRuler(this.top, false, view[0]!, view[4]!, colours, dpr);
    drawRuler(this.left, true, view[3]!, view[5]!, colours, dpr);
  }

  private apply(): void {
    this.top.hidden = !this.shown;
    this.left.hidden = !this.shown;
  }
}
