// What the user does to existing objects as a whole: select all, copy, paste, duplicate, delete
// and the four stacking moves. Each change is one undo step.
import { type FabricObject, util } from 'fabric';
import { newId } from '../model/ids';
import { CUSTOM_KEYS, type CanvasJSON, type ObjectRecord } from '../model/types';
import { applyLivePalette } from '../palette/live';
import type { SelectionHost } from './host';
import { deleteWithSubtrees } from '../flow/mind-map';
import { copyWidening } from './copy-widening';
import { isEraser, labelTarget } from './kinds';
import { pasteRecords } from './paste-records';
import { selectObjects, selectedObjects } from './selected';
import { type StackMove, restack, sameOrder } from './stacking';

export const PASTE_STEP = 20;

export class SelectionOperations {
  /** The editor's own clipboard; it survives tab switches. */
  private clipboard: ObjectRecord[] = [];
  private pasteOffset = 0;

  constructor(readonly host: SelectionHost) {}

  get hasClipboard(): boolean {
    return this.clipboard.length > 0;
  }

  get selection(): FabricObject[] {
    return selectedObjects(this.host.canvas);
  }

  selectObjects(objects: readonly FabricObject[]): void {
    selectObjects(this.host.canvas, objects);
  }

  /** Switches to selecting and selects every object a user can pick. */
  selectAll(): void {
    this.host.switchTool('select');
    const canvas = this.host.canvas;
    this.selectObjects(canvas.getObjects().filter((o) => o.selectable !== false && o.visible && !isEraser(o)));
  }

  /** Stores the records of the selection (mind topics with their subtrees), absolute transforms. */
  copy(): boolean {
    const canvas = this.host.canvas;
    const all = canvas.getObjects();
    const chosen = new Set(copyWidening(all, this.selection));
    if (!chosen.size) return false;
    // The canvas writes members of a multi-selection with their scene transforms.
    const records = (canvas.toObject([...CUSTOM_KEYS]) as CanvasJSON).objects;
    this.clipboard = records.filter((_, i) => chosen.has(all[i] as FabricObject));
    this.pasteOffset = 0;
    return true;
  }

  /** Adds shifted copies of the clipboard with new ids, selects them and commits. */
  async paste(fromMenu = false): Promise<FabricObject[]> {
    if (!this.clipboard.length) return [];
    this.pasteOffset += PASTE_STEP;
    const copies = await this.build(pasteRecords(this.clipboard, this.pasteOffset, newId));
    if (fromMenu) this.host.switchTool('select');
    this.host.beginEdit();
    this.add(copies);
    this.selectObjects(copies);
    this.host.commit();
    return copies;
  }

  async duplicate(): Promise<void> {
    if (this.copy()) await this.paste();
  }

  /** Live copies of records, re-coloured for the current paper and appearance. */
  async build(records: ObjectRecord[]): Promise<FabricObject[]> {
    const objects = (await util.enlivenObjects(records)) as FabricObject[];
    const context = this.host.colourContext();
    for (const object of objects) applyLivePalette(object, context);
    return objects;
  }

  add(objects: readonly FabricObject[]): void {
    for (const object of objects) this.host.canvas.add(object);
  }

  /** Removes the selection, mind topics with their subtrees and branches; the maps left are laid out again. */
  delete(): boolean {
    const selection = this.selection;
    if (!selection.length) return false;
    this.host.beginEdit();
    deleteWithSubtrees(this.host.canvas, selection);
    this.host.commit();
    return true;
  }

  /** A stacking move; nothing is committed when the order stays the same. */
  restack(how: StackMove): boolean {
    const canvas = this.host.canvas;
    const selected = new Set(this.selection);
    if (!selected.size) return false;
    const order = canvas.getObjects();
    const byId = new Map(order.map((o) => [(o as { sketchloomId?: string }).sketchloomId, o]));
    const next = restack(order, how, {
      selected: (o) => selected.has(o),
      labelOf: (o) => {
        const id = labelTarget(o);
        return id === undefined ? undefined : byId.get(id) ?? o;
      },
    });
    if (sameOrder(order, next)) return false;
    this.host.beginEdit();
    next.forEach((object, index) => canvas.moveObjectTo(object, index));
    this.host.commit();
    return true;
  }
}
