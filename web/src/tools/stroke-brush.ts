// The canvas's free-drawing brush for the pen (any brush kind) and the eraser: records samples,
// previews them on the top layer once per frame and finalises the stroke on release.
import { BaseBrush, type Canvas, type FabricObject, type Path, type Point, type TBrushEventData, type TMat2D } from 'fabric';
import { BRUSHES, ERASER_COLOUR, SAMPLE_SPACING, type StrokeKind } from './brushes';
import { MarkerStroke, finaliseStroke } from './finalise';
import { fountainShape } from './fountain-outline';
import type { ToolHost } from './host';
import { parseRgb } from './marker-raster';
import { NaturalPreview } from './natural-preview';
import { randomSeed } from './natural-render';
import { normalPath } from './normal-path';
import { pendingStrokes } from './pending-strokes';
import { type Sample, acceptsSample } from './sample';
import { eraserStroke, liveColour } from './stroke-objects';
import type { LiveStroke } from '../scene/packet';

/** Resolves with the value in a task of its own right after the next frame (a hidden page has none). */
const afterNextFrame = <T>(value: T): Promise<T> =>
  new Promise((done) => {
    requestAnimationFrame(() => setTimeout(() => done(value), 0));
    setTimeout(() => done(value), 200);
  });

/** Resolves once the scene has been drawn again (a hidden page draws nothing: not later than 200 ms). */
const sceneDrawn = (canvas: Canvas): Promise<void> =>
  new Promise((done) => {
    const stop = canvas.once('after:render', () => done());
    setTimeout(() => {
      stop();
      done();
    }, 200);
  });

/** Numbers the strokes of this page, so an audience can tell a new stroke from a growing one. */
let strokeCounter = 0;

export class StrokeBrush extends BaseBrush {
  private samples: Sample[] = [];
  private view: TMat2D = [1, 0, 0, 1, 0, 0];
  private marker: MarkerStroke | null = null;
  private natural: NaturalPreview | null = null;
  private seed = 1;
  private liveEraser: Path | null = null;
  private strokeId = 0;
  /** A released stroke stays live until its object is on the canvas, so the audience never sees a gap. */
  private finishing: LiveStroke | null = null;
  /** Set when the stroke began while others were still landing: its undo step is taken after theirs. */
  private snapshotOnLanding = false;
  private frame = 0;

  constructor(
    canvas: Canvas,
    private readonly host: ToolHost,
    readonly kind: StrokeKind,
  ) {
    super(canvas);
  }

  get drawing(): boolean {
    return this.samples.length > 0;
  }

  /** The stroke in progress as an audience draws it (the samples are shared, not copied). */
  liveStroke(): LiveStroke | null {
    if (!this.drawing) return this.finishing;
    const { colour, width } = this.host.style();
    const natural = this.kind === 'pencil' || this.kind === 'watercolor';
    return {
      id: this.strokeId,
      kind: this.kind,
      color: this.kind === 'eraser' ? ERASER_COLOUR : colour,
      width: width * (this.kind === 'eraser' ? BRUSHES.eraser.widthFactor : 1),
      points: natural ? this.samples : this.samples.map(({ x, y }) => ({ x, y })),
      ...(natural ? { seed: this.seed } : {}),
    };
  }

  override onMouseDown(pointer: Point, { e }: TBrushEventData): void {
    this.snapshotOnLanding = pendingStrokes(this.canvas).size > 0;
    if (!this.snapshotOnLanding) this.host.beginEdit();
    this.view = [...this.canvas.viewportTransform] as TMat2D;
    this.samples = [];
    this.strokeId = ++strokeCounter;
    const { colour, width } = this.host.style();
    this.seed = randomSeed();
    if (this.kind === 'marker') {
      this.marker = new MarkerStroke(this.view, width, this.canvas.width, this.canvas.height, this.host.devicePixelRatio(), colour);
    } else if (this.kind === 'pencil' || this.kind === 'watercolor') {
      try {
        this.natural = new NaturalPreview(this.kind, this.view, width, this.canvas.width, this.canvas.height, this.host.devicePixelRatio(), parseRgb(colour), this.seed);
        this.natural.onRead = () => this.requestFrame();
      } catch (error) {
        console.warn('Live raster preview unavailable:', error);
        this.natural = null; // the vector preview stands in
      }
    }
    this.record(pointer, e);
  }

  override onMouseMove(pointer: Point, { e }: TBrushEventData): void {
    if (this.drawing) this.record(pointer, e);
  }

  override onMouseUp(): boolean {
    this.finish();
    return false;
  }

  /**
   * Ends the stroke in progress as if the pointer were released there. Its live picture stays on the
   * top layer until the finished object lands, after every stroke released before it.
   */
  finish(): void {
    if (!this.drawing) return;
    cancelAnimationFrame(this.frame);
    this.frame = 0;
    const queue = pendingStrokes(this.canvas);
    const finishing = (this.finishing = this.liveStroke());
    const samples = this.samples;
    const marker = this.marker;
    const natural = this.natural;
    const liveEraser = this.liveEraser;
    const snapshot = this.snapshotOnLanding;
    // A vector stroke lands at once unless others are ahead of it; then it needs a picture to wait with,
    // as does a natural one whose raster has not begun.
    const raster = marker?.raster.canvas ?? (natural?.begun ? natural.canvas : null);
    const picture = raster ?? ((queue.size || natural) && !liveEraser ? this.vectorPicture() : null);
    this.samples = [];
    this.marker = null;
    this.natural = null;
    this.liveEraser = null;
    const style = this.host.style();
    const made = finaliseStroke({
      kind: this.kind,
      samples,
      style: { colour: style.colour, token: this.kind === 'eraser' ? null : style.token, width: style.width },
      view: this.view,
      canvasWidth: this.canvas.width,
      canvasHeight: this.canvas.height,
      devicePixelRatio: this.host.devicePixelRatio(),
      seed: this.seed,
      marker,
      natural,
    });
    // A raster stroke's making fills a frame of its own; it lands in the next, its picture shown meanwhile.
    const rasterKind = this.kind === 'marker' || this.kind === 'pencil' || this.kind === 'watercolor';
    const finished = rasterKind ? made.then(afterNextFrame) : made;
    let added = false;
    const land = (object: FabricObject | null): void => {
      if (liveEraser) this.canvas.remove(liveEraser);
      if (!object) return;
      if (snapshot) this.host.beginEdit();
      this.canvas.add(object);
      this.host.commit();
      added = true;
    };
    // The picture leaves the top layer in the frame that draws the stroke into the scene, not before.
    void queue
      .add(picture, finished, (ordered) => this.host.later(ordered, land).then(() => (added ? sceneDrawn(this.canvas) : undefined)))
      .finally(() => {
        if (liveEraser) this.canvas.remove(liveEraser);
        if (this.finishing === finishing) this.finishing = null;
        this.repaintTop();
        this.canvas.requestRenderAll();
      });
  }

  /** Drops the stroke in progress (a touch gesture started). */
  cancel(): void {
    cancelAnimationFrame(this.frame);
    this.frame = 0;
    this.samples = [];
    this.marker = null;
    this.natural = null;
    this.removeLiveEraser();
    this.repaintTop();
    this.canvas.requestRenderAll();
  }

  private record(pointer: Point, e: TBrushEventData['e']): void {
    const pressure = 'pointerType' in e && e.pointerType === 'pen' ? e.pressure : undefined;
    const sample: Sample = { x: pointer.x, y: pointer.y, time: e.timeStamp, ...(pressure !== undefined ? { pressure } : {}) };
    const last = this.samples[this.samples.length - 1];
    if (last && last.x === sample.x && last.y === sample.y) return;
    if (!acceptsSample(this.samples, sample, SAMPLE_SPACING[this.kind], this.view[0])) return;
    this.samples.push(sample);
    this.marker?.add(sample);
    this.natural?.add(sample);
    this.requestFrame();
  }

  private requestFrame(): void {
    if (!this.frame) this.frame = requestAnimationFrame(() => this.showFrame());
  }

  private showFrame(): void {
    this.frame = 0;
    if (!this.drawing) return;
    if (this.kind === 'eraser') return this.showEraser();
    // The quick path copies changed areas only; it cannot take the vector line of a late start off again.
    const raster = this.marker || (this.natural && !this.natural.startedLate);
    if (raster && !pendingStrokes(this.canvas).size) return this.showRaster();
    this._render();
  }

  /** Copies only the raster area changed since the last frame to the top layer. */
  private showRaster(): void {
    this.renderNatural();
    const raster = this.marker?.raster.canvas ?? this.natural?.canvas;
    const dirty = this.marker ? this.marker.raster.takeDirty() : this.natural?.takeDirty();
    if (!raster || !dirty) return;
    const ctx = this.canvas.contextTop;
    const kx = ctx.canvas.width / raster.width;
    const ky = ctx.canvas.height / raster.height;
    const w = dirty.right - dirty.left;
    const h = dirty.bottom - dirty.top;
    if (kx === 1 && ky === 1) {
      // Same pixel grid: copying the pixels avoids uploading the whole raster each frame.
      const pixels = raster.getContext('2d', { willReadFrequently: true })!.getImageData(dirty.left, dirty.top, w, h);
      ctx.putImageData(pixels, dirty.left, dirty.top);
      return;
    }
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(dirty.left * kx, dirty.top * ky, w * kx, h * ky);
    ctx.drawImage(raster, dirty.left, dirty.top, w, h, dirty.left * kx, dirty.top * ky, w * kx, h * ky);
    ctx.restore();
  }

  private renderNatural(): void {
    try {
      this.natural?.frame();
    } catch (error) {
      console.warn('Live raster preview unavailable:', error);
      this.natural = null;
    }
  }

  /** The eraser is a live object so that the whole canvas shows what it removes. */
  private showEraser(): void {
    const path = normalPath(this.samples);
    if (!path) return;
    this.removeLiveEraser();
    this.liveEraser = eraserStroke(path, this.host.style().width);
    this.canvas.add(this.liveEraser);
    this.canvas.renderAll();
  }

  private removeLiveEraser(): void {
    if (this.liveEraser) this.canvas.remove(this.liveEraser);
    this.liveEraser = null;
  }

  /** Redraws the top layer: the strokes still landing, then the one in progress, whichever brush draws it. */
  private repaintTop(): void {
    const brush = this.canvas.freeDrawingBrush;
    if (brush instanceof StrokeBrush && brush.drawing) return brush._render();
    this.canvas.clearContext(this.canvas.contextTop);
    pendingStrokes(this.canvas).draw(this.canvas.contextTop);
  }

  /** The vector preview alone, in top-layer pixels, to stand for the stroke while it waits to land. */
  private vectorPicture(): HTMLCanvasElement {
    const top = this.canvas.contextTop;
    const picture = document.createElement('canvas');
    picture.width = top.canvas.width;
    picture.height = top.canvas.height;
    const ctx = picture.getContext('2d')!;
    ctx.setTransform(top.getTransform());
    this.drawLive(ctx);
    return picture;
  }

  override _render(): void {
    const ctx = this.canvas.contextTop;
    this.canvas.clearContext(ctx);
    pendingStrokes(this.canvas).draw(ctx);
    this.renderNatural();
    this.drawLive(ctx);
  }

  private drawLive(ctx: CanvasRenderingContext2D): void {
    const { colour, width } = this.host.style();
    // A stroke begun while an earlier one still renders shows its line until the surface is free.
    const raster = this.marker?.raster.canvas ?? (this.natural?.begun ? this.natural.canvas : null);
    if (raster) {
      ctx.save();
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.drawImage(raster, 0, 0, ctx.canvas.width, ctx.canvas.height);
      ctx.restore();
      return;
    }
    if (!this.samples.length) return;
    ctx.save();
    const v = this.view;
    ctx.transform(v[0], v[1], v[2], v[3], v[4], v[5]);
    ctx.beginPath();
    if (this.kind === 'fountain') {
      const shape = fountainShape(this.samples, width);
      ctx.fillStyle = colour;
      if (shape?.kind === 'dot') {
        ctx.arc(shape.x, shape.y, shape.radius, 0, Math.PI * 2);
        ctx.fill();
      } else if (shape) {
        ctx.fill(new Path2D(shape.path.map((c) => c.join(' ')).join(' ')));
      }
    } else {
      const spec = BRUSHES[this.kind];
      ctx.strokeStyle = liveColour(colour, spec.liveAlpha, parseRgb);
      ctx.lineWidth = width * spec.widthFactor;
      ctx.lineCap = 'round';
      ctx.lineJoin = 'round';
      const first = this.samples[0]!;
      ctx.moveTo(first.x, first.y);
      for (let i = 1; i < this.samples.length; i++) {
        const p = this.samples[i - 1]!;
        const q = this.samples[i]!;
        ctx.quadraticCurveTo(p.x, p.y, (p.x + q.x) / 2, (p.y + q.y) / 2);
      }
      ctx.stroke();
    }
    ctx.restore();
  }
}
