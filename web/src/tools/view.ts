// The view: zoom (buttons, keys, wheel, pinch), pan (pan tool, space bar, middle button, wheel,
// two fingers) and the "sketchloom:view" event after every change.
import type { Canvas, TMat2D } from 'fabric';
import { regionOf } from '../export/region';
import { editingText, inTextField } from './focus';
import type { EngineHost } from './host';
import type { Tools } from './tools';
import { type View, ZOOM_STEP, clampZoom, fitView, gridSize, wheelAction, zoomAt } from './view-math';

/** A canvas that keeps the union of its objects' bounding boxes. */
interface KeptBounds {
  contentBox(): { left: number; top: number; right: number; bottom: number } | null;
}

export class ViewController {
  private space = false;
  private pan: { id: number; x: number; y: number } | null = null;
  private readonly touches = new Map<number, { x: number; y: number }>();
  private pinch: { x: number; y: number; distance: number } | null = null;
  /** Called after every view change (rulers, paper). */
  onView: (view: View) => void = () => {};

  constructor(
    private readonly engine: EngineHost,
    private readonly tools: Tools,
    area: HTMLElement,
    private readonly dialogOpen: () => boolean = () => false,
  ) {
    area.addEventListener('wheel', (e) => this.wheel(e), { passive: false });
    area.addEventListener('pointerdown', (e) => this.down(e), { capture: true });
    area.addEventListener('pointermove', (e) => this.move(e), { capture: true });
    for (const type of ['pointerup', 'pointercancel'] as const) area.addEventListener(type, (e) => this.up(e), { capture: true });
    window.addEventListener('keydown', (e) => this.key(e, true));
    window.addEventListener('keyup', (e) => this.key(e, false));
    window.addEventListener('blur', () => this.key(null, false));
  }

  get view(): View {
    return [...this.engine.canvas.viewportTransform] as View;
  }

  setView(view: View): void {
    this.show(view);
    this.tools.syncMagnets();
    this.engine.viewChanged();
  }

  /** Applies a view and tells the page (event, read-out, rulers) without reporting a change. */
  show(view: View): void {
    this.engine.canvas.setViewportTransform([...view] as TMat2D);
    const [zoom, , , , x, y] = view;
    window.dispatchEvent(new CustomEvent('sketchloom:view', { detail: { zoom, x, y, gridSize: gridSize(zoom) } }));
    this.onView(view);
  }

  zoomAt(x: number, y: number, factor: number): void {
    this.setView(zoomAt(this.view, x, y, factor));
  }

  private zoomCentre(factor: number): void {
    const c = this.engine.canvas;
    this.zoomAt(c.width / 2, c.height / 2, factor);
  }

  zoomIn(): void {
    this.zoomCentre(ZOOM_STEP);
  }

  zoomOut(): void {
    this.zoomCentre(1 / ZOOM_STEP);
  }

  resetZoom(): void {
    this.setView([1, 0, 0, 1, 0, 0]);
  }

  /** Fits all objects into the canvas area; with none the view is reset. */
  fitContent(): void {
    const canvas = this.engine.canvas;
    // The engine's canvas keeps the union of its objects' bounding boxes; others are measured here.
    const kept = 'contentBox' in canvas ? (canvas as Canvas & KeptBounds).contentBox() : undefined;
    const objects = canvas.getObjects();
    const box = kept !== undefined
      ? kept && { left: kept.left, top: kept.top, width: kept.right - kept.left, height: kept.bottom - kept.top }
      : objects.length ? regionOf(objects, 0) : null;
    this.setView(fitView(box, canvas.width, canvas.height));
  }

  private panBy(dx: number, dy: number): void {
    const v = this.view;
    this.setView([v[0], 0, 0, v[3], v[4] + dx, v[5] + dy]);
  }

  private wheel(e: WheelEvent): void {
    e.preventDefault();
    const rect = this.engine.canvas.upperCanvasEl.getBoundingClientRect();
    const action = wheelAction({ ctrlKey: e.ctrlKey, deltaX: e.deltaX, deltaY: e.deltaY, deltaMode: e.deltaMode, x: e.clientX - rect.left, y: e.clientY - rect.top }, this.engine.canvas.height);
    if ('zoom' in action) this.zoomAt(action.x, action.y, action.zoom);
    else this.panBy(action.panX, action.panY);
  }

  private key(e: KeyboardEvent | null, down: boolean): void {
    if (e && e.code !== 'Space') return;
    if (down && e) {
      if (editingText(this.engine.canvas) || this.dialogOpen() || inTextField(e.target)) return;
      e.preventDefault();
    }
    this.space = down;
    this.cursor();
  }

  private cursor(): void {
    const style = this.engine.canvas.upperCanvasEl.style;
    style.cursor = this.pan ? 'grabbing' : this.space ? 'grab' : '';
  }

  private down(e: PointerEvent): void {
    if (e.pointerType === 'touch') {
      this.touches.set(e.pointerId, { x: e.clientX, y: e.clientY });
      if (this.touches.size === 2) {
        this.tools.cancelGesture();
        this.pinch = this.pinchState();
      }
      if (this.touches.size >= 2) return this.swallow(e);
    }
    const panButton = e.button === 1 || (e.button === 0 && (this.space || this.tools.tool === 'pan'));
    if (!panButton) return;
    this.pan = { id: e.pointerId, x: e.clientX, y: e.clientY };
    (e.target as Element).setPointerCapture?.(e.pointerId);
    this.tools.setPanning(true);
    this.cursor();
    this.swallow(e);
  }

  private move(e: PointerEvent): void {
    if (this.touches.has(e.pointerId)) {
      this.touches.set(e.pointerId, { x: e.clientX, y: e.clientY });
      if (this.pinch && this.touches.size >= 2) {
        const next = this.pinchState();
        const rect = this.engine.canvas.upperCanvasEl.getBoundingClientRect();
        let view = this.view;
        view = [view[0], 0, 0, view[3], view[4] + next.x - this.pinch.x, view[5] + next.y - this.pinch.y];
        if (this.pinch.distance > 10 && next.distance > 10) {
          view = zoomAt(view, next.x - rect.left, next.y - rect.top, clampZoom(view[0] * (next.distance / this.pinch.distance)) / view[0]);
        }
        this.pinch = next;
        this.setView(view);
        return this.swallow(e);
      }
    }
    if (!this.pan || e.pointerId !== this.pan.id) return;
    const dx = e.clientX - this.pan.x;
    const dy = e.clientY - this.pan.y;
    this.pan.x = e.clientX;
    this.pan.y = e.clientY;
    this.panBy(dx, dy);
    this.swallow(e);
  }

  private up(e: PointerEvent): void {
    if (this.touches.delete(e.pointerId) && this.pinch) {
      if (!this.touches.size) this.pinch = null;
      return this.swallow(e);
    }
    if (!this.pan || e.pointerId !== this.pan.id) return;
    this.pan = null;
    this.tools.setPanning(false);
    this.cursor();
    this.swallow(e);
  }

  private pinchState(): { x: number; y: number; distance: number } {
    const [a, b] = [...this.touches.values()] as [{ x: number; y: number }, { x: number; y: number }];
    return { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2, distance: Math.hypot(a.x - b.x, a.y - b.y) };
  }

  /** Keeps a pan or pinch away from the canvas's own handlers. */
  private swallow(e: PointerEvent): void {
    e.stopPropagation();
    e.preventDefault();
  }
}
