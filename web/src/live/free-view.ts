// Free view: when the presenter allows it, the viewer zooms (wheel, pinch) and pans (drag) on its
// own; the presenter's view still arrives and is shown through the viewer's own zoom and offset.
// Turning it off, or a double click, returns to the presenter's view.
import type { AudienceSurface } from '../audience/receiver';
import type { AudiencePacket, AudienceView, LiveStroke, PointerState } from '../scene/packet';

const [MIN_ZOOM, MAX_ZOOM] = [0.25, 8];

export class FreeView implements AudienceSurface {
  private allowed = false;
  private zoom = 1;
  private pan = { x: 0, y: 0 };
  private view: AudienceView | null = null;
  private drag: { x: number; y: number } | null = null;

  constructor(
    private readonly stage: AudienceSurface,
    private readonly area: HTMLElement,
    /** Told whether the viewer's view differs from the presenter's. */
    private readonly own: (differs: boolean) => void = () => {},
  ) {
    area.addEventListener('wheel', (event) => {
      if (!this.allowed) return;
      event.preventDefault();
      this.zoomBy(Math.exp(-event.deltaY * 0.0015));
    }, { passive: false });
    area.addEventListener('pointerdown', (event) => {
      if (!this.allowed || event.button !== 0) return;
      this.drag = { x: event.clientX, y: event.clientY };
      area.setPointerCapture(event.pointerId);
    });
    area.addEventListener('pointermove', (event) => {
      if (!this.drag || !this.view) return;
      const s = this.screenScale();
      this.pan.x += (event.clientX - this.drag.x) / s;
      this.pan.y += (event.clientY - this.drag.y) / s;
      this.drag = { x: event.clientX, y: event.clientY };
      this.show();
    });
    const release = () => (this.drag = null);
    area.addEventListener('pointerup', release);
    area.addEventListener('pointercancel', release);
    area.addEventListener('dblclick', () => this.setAllowed(this.allowed));
  }

  /** The presenter allows free view or takes it back; either way the view starts from the presenter's. */
  setAllowed(allowed: boolean): void {
    this.allowed = allowed;
    this.zoom = 1;
    this.pan = { x: 0, y: 0 };
    this.area.classList.toggle('free-view', allowed);
    this.show();
  }

  private screenScale(): number {
    const v = this.view!;
    return Math.min(innerWidth / v.width, innerHeight / v.height) || 1;
  }

  private zoomBy(factor: number): void {
    this.zoom = Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, this.zoom * factor));
    this.show();
  }

  private adjusted(view: AudienceView): AudienceView {
    const [cx, cy] = [view.width / 2, view.height / 2];
    return {
      ...view,
      zoom: view.zoom * this.zoom,
      x: cx + (view.x - cx) * this.zoom + this.pan.x,
      y: cy + (view.y - cy) * this.zoom + this.pan.y,
    };
  }

  private show(): void {
    if (!this.view) return;
    this.own(this.zoom !== 1 || this.pan.x !== 0 || this.pan.y !== 0);
    this.stage.setView(this.adjusted(this.view));
  }

  setView(view: AudienceView): void {
    this.view = view;
    this.show();
  }

  setPointer(state: PointerState | null): void {
    this.stage.setPointer(state);
  }

  showStroke(stroke: LiveStroke | null, discardCache?: boolean): void {
    this.stage.showStroke(stroke, discardCache);
  }

  applyScene(packet: AudiencePacket, current: () => boolean): Promise<boolean> {
    return this.stage.applyScene(packet, current);
  }

  sceneShown(): void {
    this.stage.sceneShown();
  }
}
