// The drawing canvas with rendering and hit-testing that scale with what is on screen: a spatial
// index chooses the objects a frame draws and the pointer may hit, and the scene is shown from
// tiles that a pan reuses and a change redraws only where it happened. Rendering follows
// Fabric's own rules (stacking order, on-screen test); only the work shrinks.
import { ActiveSelection, Canvas, FabricObject, InteractiveFabricObject, type Point, type TMat2D } from 'fabric';
import { type Box, SceneIndex, grow } from './scene-index';
import { EDGE, TileLayer } from './tile-layer';
import type { CanvasParts } from './canvas-text';
import './lean-objects';

// Per-object cache bitmaps cost more than they save with thousands of objects (each is at least
// 256 × 256 pixels and is rebuilt at every zoom); the tiles cache the picture instead.
// The flag is not part of an object's JSON, so files do not change.
FabricObject.ownDefaults.objectCaching = false;

/** Changes between two frames beyond which all tiles are redrawn. */
const MAX_LOCAL_CHANGES = 256;

const meets = (a: Box, b: Box): boolean => a.left <= b.right && a.right >= b.left && a.top <= b.bottom && a.bottom >= b.top;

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

/** How far an object's shadows (its own or its parts') reach beyond its box, in its own units. */
function shadowReach(object: FabricObject): number {
  const shadow = object.shadow;
  let reach = shadow ? shadow.blur + Math.max(Math.abs(shadow.offsetX), Math.abs(shadow.offsetY)) : 0;
  const parts = (object as FabricObject & { _objects?: FabricObject[] })._objects;
  if (parts) for (const part of parts) reach = Math.max(reach, shadowReach(part) * Math.max(Math.abs(part.scaleX), Math.abs(part.scaleY)));
  return reach;
}

/** An object's bounding box, and the scene box it paints into: the bounding box and its shadows. */
const boxesOf = (object: FabricObject): { bounds: Box; box: Box } => {
  const { left, top, width, height } = object.getBoundingRect();
  const bounds = { left, top, right: left + width, bottom: top + height };
  const reach = shadowReach(object);
  return { bounds, box: reach ? grow(bounds, reach * Math.max(Math.abs(object.scaleX), Math.abs(object.scaleY))) : bounds };
};
const boxOf = (object: FabricObject): Box => boxesOf(object).box;


export class SceneCanvas extends Canvas {
  private readonly index = new SceneIndex<FabricObject>();
  /** Each filed object's bounding box, and their union while it holds (undefined: to be worked out). */
  private readonly bounds = new Map<FabricObject, Box>();
  private boundsUnion: Box | null | undefined = null;
  private order: Map<FabricObject, number> | null = null;
  private readonly tiles = new TileLayer<FabricObject>();
  /** Counts changes that may alter the picture (anything but a view change). */
  private content = 0;
  private drawnContent = -1;
  /** Scene boxes changed since the last frame; null when the change is not known to be local. */
  private changes: Box[] | null = [];
  /** Where the active selection was last filed (it is not in the index itself). */
  private selectionBox: Box | null = null;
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

  /** The union of all objects' bounding boxes, shadows left out (null when empty), kept until one changes. */
  contentBox(): Box | null {
    if (this.boundsUnion !== undefined) return this.boundsUnion;
    let out: Box | null = null;
    for (const box of this.bounds.values()) {
      out = out
        ? { left: Math.min(out.left, box.left), top: Math.min(out.top, box.top), right: Math.max(out.right, box.right), bottom: Math.max(out.bottom, box.bottom) }
        : { ...box };
    }
    return (this.boundsUnion = out);
  }

  /** Whether the last frame showed the whole view sharp (tiles of a new zoom fill in over a few frames). */
  get pictureComplete(): boolean {
    return this.tiles.complete;
  }

  /** Tiles holding a picture (their memory is bounded). */
  get tilePictures(): number {
    return this.tiles.pictures;
  }

  /** Objects meeting a scene box, in stacking order; the members of the active selection by its box. */
  objectsIn(box: Box): FabricObject[] {
    const found = this.index.query(box);
    const active = this._activeObject;
    // Members of a moving selection are placed by it, while their own filed boxes wait for its end.
    if (active instanceof ActiveSelection && meets(boxOf(active), box)) for (const member of active.getObjects()) found.add(member);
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
    if (this.index.has(object)) {
      this.changed(this.index.boxOf(object));
      this.file(object);
    } else if (object instanceof ActiveSelection && object === this._activeObject) {
      this.changed(this.selectionBox);
      this.changed((this.selectionBox = boxOf(object)));
    }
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
    if (!this.index) return;
    this.file(object);
    this.order = null;
  }

  override _onObjectRemoved(object: FabricObject): void {
    super._onObjectRemoved(object);
    if (!this.index) return;
    this.changed(this.index.boxOf(object));
    this.index.delete(object);
    this.bounds.delete(object);
    this.boundsUnion = undefined;
    this.order = null;
  }

  override _onStackOrderChanged(): void {
    this.order = null;
    this.changes = null;
    super._onStackOrderChanged();
  }

  override _renderObjects(ctx: CanvasRenderingContext2D, objects: FabricObject[]): void {
    // Exports and snapshots render through other contexts and get Fabric's plain loop.
    if (ctx !== this.getContext() || objects.length !== this._objects.length) return super._renderObjects(ctx, objects);
    this.takeChanges();
    const vpt = this.viewportTransform;
    // A canvas background sits under erasing strokes; it keeps the direct path, as do skewed views.
    const plain = !this.backgroundColor && !this.backgroundImage && vpt[1] === 0 && vpt[2] === 0 && vpt[0] === vpt[3];
    const direct = (): void => this.renderUnculled(ctx, this.objectsIn(grow(this.viewBox(), EDGE / vpt[0])));
    if (!plain) {
      this.tiles.drop();
      return direct();
    }
    this.tiles.draw(ctx, {
      vpt,
      retina: this.getRetinaScaling(),
      width: this.width,
      height: this.height,
      objects: (box) => this.objectsIn(box),
      paint: (tileCtx, objects) => this.renderUnculled(tileCtx, objects),
      direct,
      settle: () => {
        this.viewing++;
        try {
          this.requestRenderAll();
        } finally {
          this.viewing--;
        }
      },
    });
  }

  /** Forgets the tiles that changes since the last frame reach. */
  private takeChanges(): void {
    const changed = this.content !== this.drawnContent;
    this.drawnContent = this.content;
    if (changed) {
      // Fabric marks an object dirty when a property that changes its look is set.
      const active = this._activeObject;
      for (const object of active && !this.index.has(active) ? [...this._objects, active] : this._objects) {
        if (!object.dirty) continue;
        object.dirty = false;
        // Its box may have changed too: re-filing it records where it was and where it is.
        if (this.changes) object.setCoords();
      }
    }
    const changes = this.changes;
    this.changes = [];
    // A change that left no trace may be anywhere.
    if (!changes || (changed && changes.length === 0)) this.tiles.drop();
    else for (const box of changes) this.tiles.invalidate(box);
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

  /** Files an object where it paints now, and records the change there. */
  private file(object: FabricObject): void {
    const { bounds, box } = boxesOf(object);
    this.index.set(object, box);
    this.bounds.set(object, bounds);
    this.boundsUnion = undefined;
    this.changed(box);
  }

  private changed(box: Box | null | undefined): void {
    if (!box || !this.changes) return;
    this.changes.push(box);
    // Beyond this many, redrawing everything is as cheap and the list need not grow.
    if (this.changes.length > MAX_LOCAL_CHANGES) this.changes = null;
  }

  private stackOrder(): Map<FabricObject, number> {
    if (!this.order) this.order = new Map(this._objects.map((o, i) => [o, i]));
    return this.order;
  }
}
