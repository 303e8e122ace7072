// The canvas engine: the single controller over the drawing canvas that the page shell and the
// drawing tools build on. It owns loading and snapshotting documents, the view transform, the
// paper, and reports every committed change (edit, paper, view) to its listener.
import { Canvas, FabricImage, PencilBrush, Point, type TMat2D } from 'fabric';
import { type Envelope, type Viewport, loadDocument, normaliseIdentities, snapshot } from './document';

export type ChangeReason = 'edit' | 'paper' | 'view';
export type Tool = 'select' | 'pen';

const minZoom = 0.05;
const maxZoom = 20;
const gridSize = 28;

export class CanvasEngine {
  readonly canvas: Canvas;
  private paper = 'paper';
  private restoring = 0;
  private changeListener: (reason: ChangeReason) => void = () => {};
  private strokeColour = '#1f2328';
  private strokeWidth = 5;

  constructor(
    element: HTMLCanvasElement,
    private readonly container: HTMLElement,
  ) {
    this.canvas = new Canvas(element, { preserveObjectStacking: true, selection: true, enableRetinaScaling: true });
    new ResizeObserver(() => this.resize()).observe(container);
    this.resize();
    this.canvas.on('object:modified', () => this.commit());
    this.canvas.on('path:created', ({ path }) => {
      Object.assign(path, {
        sketchloomKind: 'stroke',
        sketchloomBrushKind: 'normal',
        sketchloomColor: this.strokeColour,
        sketchloomBaseWidth: this.strokeWidth,
        sketchloomColorToken: 'ink',
      });
      this.commit();
    });
    this.setTool('pen');
  }

  /** The page's listener for committed changes; never called while a document is being restored. */
  onChange(listener: (reason: ChangeReason) => void): void {
    this.changeListener = listener;
  }

  get isRestoring(): boolean {
    return this.restoring > 0;
  }

  /** Ends an edit: identities normalised, the change reported. */
  commit(reason: ChangeReason = 'edit'): void {
    if (reason === 'edit') normaliseIdentities(this.canvas.getObjects());
    this.canvas.requestRenderAll();
    if (!this.restoring) this.changeListener(reason);
  }

  setTool(tool: Tool): void {
    this.canvas.isDrawingMode = tool === 'pen';
    if (tool === 'pen') {
      const brush = new PencilBrush(this.canvas);
      brush.color = this.strokeColour;
      brush.width = this.strokeWidth;
      brush.strokeLineCap = 'round';
      brush.strokeLineJoin = 'round';
      this.canvas.freeDrawingBrush = brush;
    }
  }

  setStrokeWidth(width: number): void {
    this.strokeWidth = width;
    if (this.canvas.freeDrawingBrush) this.canvas.freeDrawingBrush.width = width;
  }

  isEmpty(): boolean {
    return this.canvas.getObjects().length === 0;
  }

  get background(): string {
    return this.paper;
  }

  /** Replaces the canvas content with a document; refuses a partial result and keeps the old content. */
  async load(document: unknown, view?: TMat2D | null): Promise<Envelope['background']> {
    const result = await loadDocument(document);
    if (result.partial) throw 'Incomplete drawing';
    this.restoring += 1;
    try {
      this.canvas.discardActiveObject();
      this.canvas.clear();
      this.canvas.set(result.extras);
      for (const object of result.objects) this.canvas.add(object);
      normaliseIdentities(this.canvas.getObjects());
      this.setBackground(result.background, false);
      const v = result.viewport;
      this.setViewTransform(view ?? (v ? [v.zoom, 0, 0, v.zoom, v.x, v.y] : [1, 0, 0, 1, 0, 0]), false);
      this.canvas.requestRenderAll();
    } finally {
      this.restoring -= 1;
    }
    return result.background;
  }

  /** An empty untitled document on the given paper. */
  clear(background: string): void {
    this.restoring += 1;
    try {
      this.canvas.discardActiveObject();
      this.canvas.clear();
      this.setBackground(background, false);
      this.setViewTransform([1, 0, 0, 1, 0, 0], false);
    } finally {
      this.restoring -= 1;
    }
  }

  snapshot(): Envelope {
    return snapshot(this.canvas, this.paper);
  }

  setBackground(paper: string, report = true): void {
    this.paper = paper;
    this.container.dataset.bg = paper;
    window.dispatchEvent(new CustomEvent('sketchloom:background', { detail: paper }));
    if (report) this.commit('paper');
  }

  viewTransform(): TMat2D {
    return [...this.canvas.viewportTransform] as TMat2D;
  }

  viewport(): Viewport {
    const vt = this.canvas.viewportTransform;
    return { zoom: vt[0], x: vt[4], y: vt[5] };
  }

  setViewTransform(vt: TMat2D, report = true): void {
    this.canvas.setViewportTransform([...vt] as TMat2D);
    const { zoom, x, y } = this.viewport();
    this.container.style.setProperty('--grid-size', `${gridSize * zoom}px`);
    this.container.style.setProperty('--grid-x', `${x}px`);
    this.container.style.setProperty('--grid-y', `${y}px`);
    window.dispatchEvent(new CustomEvent('sketchloom:view', { detail: { zoom, x, y, gridSize } }));
    if (report) this.commit('view');
  }

  zoomTo(zoom: number, around?: Point): void {
    const z = Math.min(maxZoom, Math.max(minZoom, zoom));
    const centre = around ?? new Point(this.canvas.width / 2, this.canvas.height / 2);
    this.canvas.zoomToPoint(centre, z);
    this.setViewTransform(this.viewTransform());
  }

  zoomBy(factor: number): void {
    this.zoomTo(this.canvas.getZoom() * factor);
  }

  resetZoom(): void {
    this.zoomTo(1);
  }

  /** Fits every object into the window with a margin; an empty drawing returns to the origin. */
  fit(report = true): void {
    const objects = this.canvas.getObjects();
    if (!objects.length) {
      this.setViewTransform([1, 0, 0, 1, 0, 0], report);
      return;
    }
    let [left, top, right, bottom] = [Infinity, Infinity, -Infinity, -Infinity];
    for (const object of objects) {
      const box = object.getBoundingRect(); // scene coordinates
      left = Math.min(left, box.left);
      top = Math.min(top, box.top);
      right = Math.max(right, box.left + box.width);
      bottom = Math.max(bottom, box.top + box.height);
    }
    const margin = 64;
    const width = Math.max(1, right - left);
    const height = Math.max(1, bottom - top);
    const zoom = Math.min(maxZoom, Math.max(minZoom, Math.min((this.canvas.width - margin * 2) / width,
      (this.canvas.height - margin * 2) / height, 2)));
    const x = (this.canvas.width - width * zoom) / 2 - left * zoom;
    const y = (this.canvas.height - height * zoom) / 2 - top * zoom;
    this.setViewTransform([zoom, 0, 0, zoom, x, y], report);
  }

  /** Inserts an image centred at a point given in window coordinates. */
  async insertImage(dataUrl: string, clientX: number, clientY: number): Promise<void> {
    const image = await FabricImage.fromURL(dataUrl);
    const rect = this.container.getBoundingClientRect();
    const zoom = this.canvas.getZoom();
    const fitScale = Math.min(1, (this.canvas.width * 0.6) / zoom / (image.width || 1),
      (this.canvas.height * 0.6) / zoom / (image.height || 1));
    const centre = this.sceneOf(clientX - rect.left, clientY - rect.top);
    image.set({ originX: 'center', originY: 'center', left: centre.x, top: centre.y, scaleX: fitScale, scaleY: fitScale });
    Object.assign(image, { sketchloomKind: 'image' });
    this.canvas.add(image);
    this.commit();
  }

  private sceneOf(x: number, y: number): Point {
    const vt = this.canvas.viewportTransform;
    return new Point((x - vt[4]) / vt[0], (y - vt[5]) / vt[3]);
  }

  private resize(): void {
    const { clientWidth: width, clientHeight: height } = this.container;
    if (width && height) this.canvas.setDimensions({ width, height });
  }
}

export type { Envelope, Viewport } from './document';
