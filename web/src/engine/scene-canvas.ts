// The drawing canvas with rendering and hit-testing that scale with what is on screen: a spatial
// index chooses the objects a frame draws and the pointer may hit, and a cached picture of the
// scene is moved instead of redrawn while only the view pans. Rendering follows Fabric's own
// rules (stacking order, on-screen test); only the work shrinks.
import { ActiveSelection, Canvas, FabricObject, InteractiveFabricObject, type Point, type TMat2D } from 'fabric';
import { type Box, SceneIndex, grow } from './scene-index';
import { SceneLayer } from './scene-layer';
import type { CanvasParts } from './canvas-text';

// Per-object cache bitmaps cost more than they save with thousands of objects (each is at least
// 256 × 256 pixels and is rebuilt at every zoom); the scene layer caches the whole picture instead.
// The flag is not part of an object's JSON, so files do not change.
FabricObject.ownDefaults.objectCaching = false;

/** Pixels beyond its box that an object's antialiased edge may touch. */
const EDGE = 2;

/** Pixels around the pointer within which hit-testing considers an object. */
const HIT_SLACK = 8;

// Fabric calls setCoords whenever an object's geometry changes; the index follows it there.
// The controls' screen positions that it also computes are needed only for the few objects the
// pointer works on, yet cost most of adding thousands of objects: they are worked out when read.
const geometryCoords = Object.getPrototypeOf(InteractiveFabricObject.prototype).setCoords as () => void;
const controls = Symbol('controls');
type LazyControls = FabricObject & { [controls]?: FabricObject['oCoords'] | null };
FabricObject.prototype.setCoords = function (this: LazyControls): void {
  geometryCoords.call(this);
  const canvas = this.canvas;
  if (!canvas) return;
  this[controls] = null;
  if (canvas instanceof SceneCanvas) canvas.moved(this);
};
Object.defineProperty(FabricObject.prototype, 'oCoords', {
  configurable: true,
  get(this: LazyControls) {
    if (this[controls] === null) this[controls] = this.calcOCoords();
    return this[controls];
  },
  set(this: LazyControls, value: FabricObject['oCoords']) {
    this[controls] = value;
  },
});

const boxOf = (object: FabricObject): Box => {
  const { left, top, width, height } = object.getBoundingRect();
  return { left, top, right: left + width, bottom: top + height };
};


export class SceneCanvas extends Canvas {
  private readonly index = new SceneIndex<FabricObject>();
  private order: Map<FabricObject, number> | null = null;
  private readonly layer = new SceneLayer();
  /** Counts changes that may alter the picture (anything but a view change). */
  private content = 0;
  private drawnContent = -1;
  private viewing = 0;
  private requested = false;

  /** Changes with every request to draw that is not a pure view change. */
  get pictureVersion(): number {
    return this.content;
  }

  /** The scene box currently on screen. */
  viewBox(): Box {
    const { tl, br } = this.calcViewportBoundaries();
    return { left: tl.x, top: tl.y, right: br.x, bottom: br.y };
  }

  /** The union of all objects' boxes (null when empty), without visiting them. */
  contentBox(): Box | null {
    return this.index.bounds();
  }

  /** Objects meeting a scene box, in stacking order, plus the members of the active selection. */
  objectsIn(box: Box): FabricObject[] {
    const found = this.index.query(box);
    const active = this._activeObject;
    if (active instanceof ActiveSelection) for (const member of active.getObjects()) found.add(member);
    const order = this.stackOrder();
    return [...found].filter((o) => order.has(o)).sort((a, b) => order.get(a)! - order.get(b)!);
  }

  /** What toObject() gives, taken apart: everything but the objects, the objects, and how one is written. */
  jsonParts(keys: string[]): CanvasParts {
    const objects = this._objects;
    this._objects = [];
    let shell: Record<string, unknown>;
    try {
      shell = this.toObject(keys);
    } finally {
      this._objects = objects;
    }
    return {
      shell,
      objects: objects.filter((object) => !object.excludeFromExport),
      write: (object) => this._toObject(object, 'toObject', keys),
    };
  }

  /** An object's geometry changed: re-file it (objects inside groups follow their top-level object). */
  moved(object: FabricObject): void {
    if (this.index.has(object)) this.index.set(object, boxOf(object));
  }

  override setViewportTransform(vpt: TMat2D): void {
    this.viewing++;
    try {
      super.setViewportTransform(vpt);
    } finally {
      this.viewing--;
    }
  }

  override requestRenderAll(): void {
    if (!this.viewing) this.content++;
    super.requestRenderAll();
  }

  override renderAndReset(): void {
    this.requested = true;
    try {
      super.renderAndReset();
    } finally {
      this.requested = false;
    }
  }

  override renderAll(): void {
    if (!this.requested && !this.viewing) this.content++;
    super.renderAll();
  }

  override _onObjectAdded(object: FabricObject): void {
    super._onObjectAdded(object);
    this.index?.set(object, boxOf(object));
    this.order = null;
  }

  override _onObjectRemoved(object: FabricObject): void {
    super._onObjectRemoved(object);
    this.index?.delete(object);
    this.order = null;
  }

  override _onStackOrderChanged(): void {
    this.order = null;
    super._onStackOrderChanged();
  }

  override _renderObjects(ctx: CanvasRenderingContext2D, objects: FabricObject[]): void {
    // Exports and snapshots render through other contexts and get Fabric's plain loop.
    if (ctx !== this.getContext() || objects.length !== this._objects.length) return super._renderObjects(ctx, objects);
    const changed = this.content !== this.drawnContent;
    this.drawnContent = this.content;
    const vpt = this.viewportTransform;
    // A canvas background sits under erasing strokes; it keeps the direct path, as do skewed views.
    const plain = !this.backgroundColor && !this.backgroundImage && vpt[1] === 0 && vpt[2] === 0;
    if (changed || !plain) this.layer.drop();
    const shown = !changed && plain && this.layer.draw(ctx, {
      vpt,
      retina: this.getRetinaScaling(),
      width: this.width,
      height: this.height,
      content: this.contentBox(),
      render: (layerCtx, box) => this.renderUnculled(layerCtx, this.objectsIn(box)),
      settle: () => {
        this.viewing++;
        try {
          this.requestRenderAll();
        } finally {
          this.viewing--;
        }
      },
    });
    if (!shown) this.renderUnculled(ctx, this.objectsIn(grow(this.viewBox(), EDGE / vpt[0])));
  }

  override searchPossibleTargets(objects: FabricObject[], pointer: Point) {
    if (objects !== this._objects) return super.searchPossibleTargets(objects, pointer);
    const slack = (HIT_SLACK + this.targetFindTolerance) / (this.viewportTransform[0] || 1);
    const near = this.objectsIn({ left: pointer.x - slack, top: pointer.y - slack, right: pointer.x + slack, bottom: pointer.y + slack });
    return super.searchPossibleTargets(near, pointer);
  }

  /** Renders the objects given, which the index has chosen (Fabric's own test would miss edges just outside). */
  private renderUnculled(ctx: CanvasRenderingContext2D, objects: FabricObject[]): void {
    const skip = this.skipOffscreen;
    this.skipOffscreen = false;
    try {
      super._renderObjects(ctx, objects);
    } finally {
      this.skipOffscreen = skip;
    }
  }

  private stackOrder(): Map<FabricObject, number> {
    if (!this.order) this.order = new Map(this._objects.map((o, i) => [o, i]));
    return this.order;
  }
}
