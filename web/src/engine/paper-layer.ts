// The paper behind the drawing: painted from the palette on a canvas of its own, repainted (once
// per frame at most) when the view, the paper, the appearance or the size changes. It also tells
// the page the paper's base colour and whether it is dark, so rulers keep their contrast.
import { paperBase } from '../palette';
import { paintBackground } from '../palette/paint';
import { currentAppearance } from '../palette/themes';

interface ViewDetail {
  zoom: number;
  x: number;
  y: number;
}

/** Relative luminance of a #rrggbb colour below one half. */
export function isDarkColour(hex: string): boolean {
  const [r, g, b] = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16) / 255);
  return 0.2126 * r! + 0.7152 * g! + 0.0722 * b! < 0.5;
}

export class PaperLayer {
  private view: ViewDetail = { zoom: 1, x: 0, y: 0 };
  private frame = 0;
  private base = '';

  constructor(
    private readonly canvas: HTMLCanvasElement,
    /** The element the paper fills. */
    private readonly area: HTMLElement,
    /** Gets the paper's base colour and tone (`data-tone`) for the rulers and canvas text. */
    private readonly chrome: HTMLElement = area.parentElement ?? area,
  ) {
    window.addEventListener('sketchloom:view', (e) => this.update((e as CustomEvent<ViewDetail>).detail));
    window.addEventListener('sketchloom:background', () => this.update());
    new MutationObserver(() => this.update()).observe(document.documentElement, { attributes: true, attributeFilter: ['data-appearance'] });
    new ResizeObserver(() => this.update()).observe(area);
    this.update();
  }

  /** The paper is the area's `data-bg`, set before "sketchloom:background" is sent. */
  private get paper(): string {
    return this.area.dataset.bg ?? 'paper';
  }

  private update(view?: ViewDetail): void {
    if (view) this.view = view;
    // At once, not at the next frame: the rulers read these colours when they redraw now.
    const base = paperBase(this.paper, currentAppearance());
    if (base !== this.base) {
      this.base = base;
      this.chrome.dataset.tone = isDarkColour(base) ? 'dark' : 'light';
      this.chrome.style.setProperty('--paper-base', base);
    }
    if (!this.frame) this.frame = requestAnimationFrame(() => this.paint());
  }

  private paint(): void {
    this.frame = 0;
    const ratio = window.devicePixelRatio || 1;
    const width = Math.round(this.area.clientWidth * ratio);
    const height = Math.round(this.area.clientHeight * ratio);
    if (this.canvas.width !== width || this.canvas.height !== height) Object.assign(this.canvas, { width, height });
    const ctx = this.canvas.getContext('2d');
    if (!ctx || !width || !height) return;
    const { zoom, x, y } = this.view;
    paintBackground(ctx, { paper: this.paper, appearance: currentAppearance() }, width, height, -x / zoom, -y / zoom, zoom * ratio, true);
  }
}
