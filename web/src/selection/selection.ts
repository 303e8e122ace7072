// The select tool's behaviour over existing objects: operations, nudging, dragging with snapping
// and Alt-drag duplicating, each a small piece of its own.
import { AltDuplicate } from './alt-duplicate';
import { DragSnap } from './drag-snap';
import type { SelectionHost } from './host';
import { NudgeRun } from './nudge';
import { SelectionOperations } from './operations';

export class Selection {
  readonly operations: SelectionOperations;
  readonly nudges: NudgeRun;
  readonly drag: DragSnap;
  readonly duplicating: AltDuplicate;

  constructor(host: SelectionHost, area: HTMLElement) {
    const canvas = host.canvas;
    // Shift, Ctrl or Command add to or remove from the selection.
    canvas.selectionKey = ['shiftKey', 'ctrlKey', 'metaKey'];
    this.operations = new SelectionOperations(host);
    this.nudges = new NudgeRun(host);
    this.drag = new DragSnap(canvas, () => host.tool() === 'select');
    this.duplicating = new AltDuplicate(host, this.operations, this.drag, area);
  }

  /** A change of tool ends a nudge run and clears the guides. */
  toolChanged(): void {
    this.nudges.end();
    this.drag.end();
  }

  /** Arrow keys move the selection by 1, with Shift by 10; not while duplicating or dragging. */
  nudgeKey(event: KeyboardEvent): boolean {
    const step = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] }[event.key];
    if (!step || event.ctrlKey || event.metaKey || event.altKey || this.duplicating.active) return false;
    if ((this.operations.host.canvas as { _currentTransform?: unknown })._currentTransform) return false;
    const factor = event.shiftKey ? 10 : 1;
    return this.nudges.nudge(step[0]! * factor, step[1]! * factor);
  }
}
