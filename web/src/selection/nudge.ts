// Nudging with the arrow keys: the first nudge of a run takes the undo snapshot, every nudge
// commits. The run ends when an arrow key is released, the window loses focus, the selection
// changes or another snapshot is taken.
import type { SelectionHost } from './host';

export class NudgeRun {
  private running = false;

  constructor(private readonly host: SelectionHost) {
    for (const event of ['selection:created', 'selection:updated', 'selection:cleared'] as const)
      host.canvas.on(event, () => this.end());
    window.addEventListener('blur', () => this.end());
    window.addEventListener('keyup', (e) => {
      if (e.key.startsWith('Arrow')) this.end();
    });
  }

  get active(): boolean {
    return this.running;
  }

  /** Moves the selection; locked axes stay. Returns whether there was something to move. */
  nudge(dx: number, dy: number): boolean {
    const target = this.host.canvas.getActiveObject();
    if (!target) return false;
    const x = target.lockMovementX ? 0 : dx;
    const y = target.lockMovementY ? 0 : dy;
    if (!x && !y) return true;
    if (!this.running) {
      this.host.beginEdit();
      this.running = true;
    }
    target.set({ left: target.left + x, top: target.top + y });
    target.setCoords();
    this.host.commit();
    return true;
  }

  end(): void {
    this.running = false;
  }
}
