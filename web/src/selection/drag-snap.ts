// Moving the selection by dragging: locked axes hold, Shift keeps the larger displacement's axis,
// and each free axis snaps to the other objects' edges and centres (not with Ctrl or Command
// held). The snap candidates are taken once per drag.
import type { Canvas, FabricObject } from 'fabric';
import { Guides } from './guides';
import { isConnector } from '../flow/connectors';
import { isEraser, labelTarget } from './kinds';
import { selectedObjects } from './selected';
import { type Axis, type Box, type SnapPair, guideFor, snapAxis } from './snapping';

export interface DragStart {
  left: number;
  top: number;
  candidates: Box[];
  pairs: Record<Axis, SnapPair | null>;
}

interface Modifiers {
  shiftKey: boolean;
  ctrlKey: boolean;
  metaKey: boolean;
}

const boxOf = (object: FabricObject): Box => object.getBoundingRect();
const intersects = (a: Box, b: Box) =>
  a.left <= b.left + b.width && b.left <= a.left + a.width && a.top <= b.top + b.height && b.top <= a.top + a.height;

export class DragSnap {
  readonly guides: Guides;
  private drag: DragStart | null = null;

  constructor(private readonly canvas: Canvas, private readonly selecting: () => boolean) {
    this.guides = new Guides(canvas, selecting);
    canvas.on('before:transform', ({ transform }) => {
      if (transform.action === 'drag') this.drag = this.start(transform.target);
    });
    canvas.on('object:moving', ({ target, e }) => {
      if (this.drag) this.move(target, this.drag, e as Modifiers);
    });
    canvas.on('mouse:up', () => this.end());
    for (const event of ['selection:created', 'selection:updated', 'selection:cleared'] as const) canvas.on(event, () => this.guides.clear());
  }

  /** Remembers where a moved object starts and which boxes it may snap to. */
  start(target: FabricObject): DragStart {
    const moving = new Set<FabricObject>([target, ...selectedObjects(this.canvas)]);
    const vt = this.canvas.viewportTransform;
    const zoom = vt[0] || 1;
    const view = { left: -vt[4] / zoom, top: -vt[5] / zoom, width: this.canvas.width / zoom, height: this.canvas.height / zoom };
    const candidates = this.canvas
      .getObjects()
      .filter((o) => o.visible && !moving.has(o) && !isConnector(o) && labelTarget(o) === undefined && !isEraser(o))
      .map(boxOf)
      .filter((box) => intersects(box, view));
    return { left: target.left, top: target.top, candidates, pairs: { x: null, y: null } };
  }

  /** Applies the axis rules and snapping to a moved object. */
  move(target: FabricObject, drag: DragStart, keys: Modifiers): void {
    const lockX = target.lockMovementX;
    const lockY = target.lockMovementY;
    if (lockX) target.set('left', drag.left);
    if (lockY) target.set('top', drag.top);
    if (keys.shiftKey) {
      const [dx, dy] = [target.left - drag.left, target.top - drag.top];
      if (Math.abs(dx) >= Math.abs(dy)) target.set('top', drag.top);
      else target.set('left', drag.left);
    }
    target.setCoords();
    if (keys.ctrlKey || keys.metaKey || (lockX && lockY) || !this.selecting()) {
      drag.pairs = { x: null, y: null };
      this.guides.clear();
      return;
    }
    const zoom = this.canvas.getZoom();
    const moving = boxOf(target);
    const guides = [];
    for (const axis of ['x', 'y'] as const) {
      const locked = axis === 'x' ? lockX : lockY;
      const snap = locked ? null : snapAxis(moving, drag.candidates, axis, zoom, drag.pairs[axis]);
      drag.pairs[axis] = snap?.pair ?? null;
      if (!snap) continue;
      if (axis === 'x') target.set('left', target.left + snap.delta);
      else target.set('top', target.top + snap.delta);
      target.setCoords();
      guides.push({ axis, snap });
    }
    const snapped = boxOf(target);
    this.guides.show(guides.map(({ axis, snap }) => guideFor(axis, snap.at, snapped, drag.candidates[snap.pair.candidate] as Box, zoom)));
  }

  end(): void {
    this.drag = null;
    this.guides.clear();
  }
}
