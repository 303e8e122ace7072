// Duplicating by dragging with Alt held: the press clones the pressed object (with its mind-map
// subtree) in the background; once the clones are ready and the pointer has moved they are added,
// selected and follow the pointer like a normal drag (axis rules and snapping included). Release
// commits; a release without movement adds nothing; losing focus or a cancelled pointer removes
// the clones.
import { ActiveSelection, type FabricObject, type Point } from 'fabric';
import type { DragSnap, DragStart } from './drag-snap';
import type { SelectionHost } from './host';
import { isConnector } from '../flow/connectors';
import { labelTarget } from './kinds';
import type { SelectionOperations } from './operations';
import { pasteRecords } from './paste-records';
import { newId } from '../model/ids';
import { CUSTOM_KEYS, type CanvasJSON } from '../model/types';
import { copyWidening } from './copy-widening';

interface Duplicating {
  pointerId: number;
  from: Point;
  clones: FabricObject[] | null;
  added: boolean;
  drag: DragStart | null;
  last: PointerEvent | null;
  /** Records the undo step once the duplicate is kept. */
  record: (() => void) | null;
}

const boundEnd = (object: FabricObject): boolean => {
  const c = (object as { sketchloomConnection?: { start?: { nodeId?: unknown }; end?: { nodeId?: unknown } } }).sketchloomConnection;
  return typeof c?.start?.nodeId === 'string' || typeof c?.end?.nodeId === 'string';
};

export class AltDuplicate {
  private state: Duplicating | null = null;

  constructor(
    private readonly host: SelectionHost,
    private readonly operations: SelectionOperations,
    private readonly snap: DragSnap,
    area: HTMLElement,
  ) {
    area.addEventListener('pointerdown', (e) => this.press(e, area), { capture: true });
    area.addEventListener('pointermove', (e) => this.state && this.move(e), { capture: true });
    area.addEventListener('pointerup', (e) => this.state && this.release(e), { capture: true });
    area.addEventListener('pointercancel', () => this.cancel(), { capture: true });
    // The library must not start its own drag of the original underneath.
    for (const type of ['mousedown', 'mousemove', 'mouseup'] as const)
      area.addEventListener(type, (e) => this.state && e.stopPropagation(), { capture: true });
    window.addEventListener('blur', () => this.cancel());
  }

  /** Whether a duplicate drag is in progress (nudges and node presses wait for it). */
  get active(): boolean {
    return this.state !== null;
  }

  /** What an Alt press on the canvas would duplicate, or null. */
  private pressedObjects(e: PointerEvent): FabricObject[] | null {
    const canvas = this.host.canvas;
    const { target } = canvas.findTarget(e);
    if (!target) return null;
    if (target.findControl?.(canvas.getViewportPoint(e), false)) return null;
    if ((target as { isEditing?: boolean }).isEditing) return null;
    let objects = target instanceof ActiveSelection ? target.getObjects() : [target];
    const byId = new Map(canvas.getObjects().map((o) => [(o as { sketchloomId?: string }).sketchloomId, o]));
    objects = objects.map((o) => {
      const connector = labelTarget(o);
      return connector === undefined ? o : byId.get(connector) ?? o;
    });
    if (objects.some((o) => isConnector(o) && boundEnd(o))) return null;
    return copyWidening(canvas.getObjects(), objects);
  }

  private press(e: PointerEvent, area: HTMLElement): void {
    if (!e.altKey || e.button !== 0 || this.state || this.host.tool() !== 'select') return;
    const objects = this.pressedObjects(e);
    if (!objects?.length) return;
    e.preventDefault();
    e.stopPropagation();
    area.setPointerCapture?.(e.pointerId);
    const canvas = this.host.canvas;
    const state: Duplicating = { pointerId: e.pointerId, from: canvas.getScenePoint(e), clones: null, added: false, drag: null, last: null, record: null };
    this.state = state;
    const all = canvas.getObjects();
    const chosen = new Set(objects);
    const records = (canvas.toObject([...CUSTOM_KEYS]) as CanvasJSON).objects.filter((_, i) => chosen.has(all[i] as FabricObject));
    void this.operations.build(pasteRecords(records, 0, newId)).then((clones) => {
      if (this.state !== state) return;
      state.clones = clones;
      if (state.last) this.move(state.last);
    });
  }

  private move(e: PointerEvent): void {
    const state = this.state;
    if (!state || e.pointerId !== state.pointerId) return;
    e.stopPropagation();
    state.last = e;
    const canvas = this.host.canvas;
    const at = canvas.getScenePoint(e);
    if (!state.clones || (at.x === state.from.x && at.y === state.from.y)) return;
    if (!state.added) {
      // Only a kept duplicate is an undo step: a cancelled one leaves the history, redo included, as it was.
      state.record = this.host.holdEdit();
      this.operations.add(state.clones);
      this.operations.selectObjects(state.clones);
      state.added = true;
    }
    const target = canvas.getActiveObject();
    if (!target) return;
    state.drag ??= this.snap.start(target);
    target.set({ left: state.drag.left + at.x - state.from.x, top: state.drag.top + at.y - state.from.y });
    this.snap.move(target, state.drag, e);
    // As for any drag: connectors re-route live around the moving copies.
    canvas.fire('object:moving', { target, e } as never);
    canvas.requestRenderAll();
  }

  private release(e: PointerEvent): void {
    const state = this.state;
    if (!state || e.pointerId !== state.pointerId) return;
    e.stopPropagation();
    this.state = null;
    this.snap.end();
    if (!state.added) return;
    this.host.canvas.getActiveObject()?.setCoords();
    state.record?.();
    this.host.commit();
  }

  /** Removes clones already added; nothing was recorded or committed for them. */
  cancel(): void {
    const state = this.state;
    if (!state) return;
    this.state = null;
    this.snap.end();
    if (!state.added || !state.clones) return;
    const canvas = this.host.canvas;
    canvas.discardActiveObject();
    canvas.remove(...state.clones);
    canvas.requestRenderAll();
  }
}
