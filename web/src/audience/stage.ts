// The audience's stage: a read-only canvas of the drawing fitted into the window as the presenter
// sees it, the paper behind it, the stroke being drawn above it and the pointer overlay on top.
import { type FabricObject, StaticCanvas, type TMat2D, util } from 'fabric';
import { buildExtras } from '../model/load';
import { guardComplexity } from '../model/guard';
import { paintBackground } from '../palette/paint';
import { setAppearance } from '../palette/themes';
import { drawPointer } from '../presenter/pointer-render';
import type { AudiencePacket, AudienceView, LiveStroke, ObjectRecord, PointerState } from '../scene/packet';
import { Ink } from './ink';
import type { AudienceSurface } from './receiver';
import { restoreReducedImages } from './reduced-images';

export interface StageElements {
  stage: HTMLElement;
  paper: HTMLElement;
  scene: HTMLCanvasElement;
  ink: HTMLCanvasElement;
  overlay: HTMLCanvasElement;
}

export class AudienceStage implements AudienceSurface {
  readonly canvas: StaticCanvas;
  private readonly paperCanvas = document.createElement('canvas');
  private readonly inkCtx: CanvasRenderingContext2D;
  private readonly overlayCtx: CanvasRenderingContext2D;
  private readonly ink = new Ink(() => this.requestInkFrame());
  private inkFrame = 0;
  private readonly objectsById = new Map<string, FabricObject>();
  private order: string[] = [];
  private view: AudienceView | null = null;
  private scale = 1;
  private size = { width: 0, height: 0, backing: 0 };
  private stroke: LiveStroke | null = null;
  private pointer: PointerState | null = null;
  private pointerFrame = 0;
  private paper = '';

  constructor(private readonly el: StageElements) {
    this.canvas = new StaticCanvas(el.scene, { renderOnAddRemove: false, enableRetinaScaling: true });
    this.inkCtx = el.ink.getContext('2d')!;
    this.overlayCtx = el.overlay.getContext('2d')!;
    el.paper.append(this.paperCanvas);
    // The eraser cuts through the objects, so it is drawn on the scene after each render.
    this.canvas.on('after:render', () => {
      if (this.stroke?.kind === 'eraser') this.drawStroke(this.canvas.getContext());
    });
    window.addEventListener('resize', () => this.fit());
  }

  private get transform(): TMat2D {
    const v = this.view;
    if (!v) return [1, 0, 0, 1, 0, 0];
    const s = this.scale;
    return [v.zoom * s, 0, 0, v.zoom * s, v.x * s, v.y * s];
  }

  setView(view: AudienceView): void {
    this.view = view;
    this.fit();
  }

  /** Fits the presenter's view into the window, keeping the paper's pattern aligned with the objects. */
  fit(): void {
    const view = this.view;
    if (!view) return;
    const s = Math.min(innerWidth / view.width, innerHeight / view.height);
    const width = Math.max(1, Math.round(s * view.width));
    const height = Math.max(1, Math.round(s * view.height));
    const ratio = this.canvas.getRetinaScaling();
    this.scale = s;
    if (width !== this.size.width || height !== this.size.height || ratio !== this.size.backing) {
      this.size = { width, height, backing: ratio };
      for (const element of [this.el.stage, this.el.overlay, this.el.ink, this.el.paper])
        Object.assign(element.style, { width: `${width}px`, height: `${height}px` });
      this.canvas.setDimensions({ width, height });
      for (const canvas of [this.el.overlay, this.el.ink, this.paperCanvas])
        Object.assign(canvas, { width: Math.floor(width * ratio), height: Math.floor(height * ratio) });
      this.paperCanvas.style.width = '100%';
      this.paperCanvas.style.height = '100%';
    }
    setAppearance(view.appearance);
    if (view.background !== this.paper) {
      this.paper = view.background;
      this.el.paper.dataset.bg = view.background;
    }
    this.paintPaper();
    this.canvas.setViewportTransform(this.transform);
    this.canvas.requestRenderAll();
    this.renderInk();
    this.requestPointerFrame();
  }

  private paintPaper(): void {
    const view = this.view;
    const ctx = this.paperCanvas.getContext('2d');
    if (!view || !ctx) return;
    const ratio = this.size.backing;
    paintBackground(ctx, { paper: view.background, appearance: view.appearance }, this.paperCanvas.width, this.paperCanvas.height,
      -view.x / view.zoom, -view.y / view.zoom, view.zoom * this.scale * ratio, true);
  }

  setPointer(state: PointerState | null): void {
    this.pointer = state;
    this.requestPointerFrame();
  }

  private requestPointerFrame(): void {
    if (this.pointerFrame) return;
    this.pointerFrame = requestAnimationFrame(() => {
      this.pointerFrame = 0;
      const view = this.view;
      const ctx = this.overlayCtx;
      if (!view) return;
      ctx.setTransform(this.el.overlay.width / view.width, 0, 0, this.el.overlay.height / view.height, 0, 0);
      drawPointer(ctx, view.width, view.height, this.pointer);
    });
  }

  showStroke(stroke: LiveStroke | null, discardCache = false): void {
    const eraser = this.stroke?.kind === 'eraser' || stroke?.kind === 'eraser';
    if (discardCache || stroke?.id !== this.stroke?.id) this.ink.discard();
    this.stroke = stroke;
    this.renderInk();
    if (eraser) this.canvas.requestRenderAll();
  }

  private requestInkFrame(): void {
    this.inkFrame ||= requestAnimationFrame(() => {
      this.inkFrame = 0;
      this.renderInk();
    });
  }

  private renderInk(): void {
    const ctx = this.inkCtx;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, this.el.ink.width, this.el.ink.height);
    if (this.stroke && this.stroke.kind !== 'eraser') this.drawStroke(ctx);
  }

  private drawStroke(ctx: CanvasRenderingContext2D): void {
    if (!this.stroke?.points.length) return;
    const ratio = this.size.backing || 1;
    ctx.save();
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    this.ink.draw(ctx, this.stroke, this.transform, this.size, ratio);
    ctx.restore();
  }

  async applyScene(packet: AudiencePacket, current: () => boolean): Promise<boolean> {
    if (packet.order) this.order = packet.order;
    const light = packet.light ?? {};
    const records = packet.objects ?? {};
    const changed = [...new Set([...Object.keys(light), ...Object.keys(records)])];
    const extras = packet.extras ? await buildExtras(packet.extras, new AbortController().signal) : null;
    const wanted = changed.filter((id) => !this.objectsById.has(id) || !(id in light));
    const missing = wanted.filter((id) => !records[id]);
    const built: FabricObject[] = [];
    try {
      if (missing.length) throw new Error('Incomplete scene objects');
      guardComplexity(wanted.map((id) => records[id]));
      built.push(...(await util.enlivenObjects<FabricObject>(wanted.map((id) => records[id] as ObjectRecord))));
      if (built.length < wanted.length) throw new Error('Incomplete scene objects');
      await restoreReducedImages(built);
    } catch (error) {
      for (const object of built) object.dispose();
      disposeExtras(extras);
      throw error;
    }
    if (!current()) {
      for (const object of built) object.dispose();
      disposeExtras(extras);
      return false;
    }
    const canvas = this.canvas;
    const keep = new Set(this.order);
    for (const [id, object] of this.objectsById) {
      if (keep.has(id)) continue;
      canvas.remove(object);
      object.dispose();
      this.objectsById.delete(id);
    }
    for (const [id, values] of Object.entries(light)) {
      const object = this.objectsById.get(id);
      if (!object) continue;
      object.set(values);
      object.setCoords();
      object.dirty = true;
    }
    built.forEach((object, i) => {
      const id = wanted[i]!;
      const old = this.objectsById.get(id);
      if (old) {
        canvas.remove(old);
        old.dispose();
      }
      object.set({ selectable: false, evented: false });
      this.objectsById.set(id, object);
      canvas.add(object);
    });
    this.order.forEach((id, index) => {
      const object = this.objectsById.get(id);
      if (object) canvas.moveObjectTo(object, index);
    });
    if (extras) {
      canvas.backgroundImage?.dispose?.();
      canvas.overlayImage?.dispose?.();
      canvas.clipPath?.dispose?.();
      canvas.set({ backgroundColor: '', overlayColor: '', backgroundImage: undefined, overlayImage: undefined, clipPath: undefined });
      canvas.set(extras);
    }
    return true;
  }

  sceneShown(): void {
    this.canvas.requestRenderAll();
    this.el.stage.hidden = false;
  }
}

function disposeExtras(extras: Record<string, unknown> | null): void {
  for (const value of Object.values(extras ?? {})) (value as { dispose?: () => void })?.dispose?.();
}
