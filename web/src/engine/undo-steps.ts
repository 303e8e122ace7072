// When the canvas's undo steps are taken, and the way back and forward through them. A press or a
// text opened for editing only prepares a step; it becomes one once the gesture changes something,
// so a click, a selection or a text left unchanged never empties the redo list.
import type { Canvas } from 'fabric';
import { type CanvasPieces, samePieces } from './canvas-text';
import { History } from './history';

export interface UndoHost {
  /** The canvas's content as a step holds it. */
  state(): CanvasPieces;
  /** A document is being restored: nothing it does is a step. */
  restoring(): boolean;
  /** Any other step ends a run of nudges. */
  endNudges(): void;
}

export class UndoSteps {
  private readonly history = new History<CanvasPieces>(samePieces);
  /** The state before a press or text edit that has not changed anything yet. */
  private armed: CanvasPieces | null = null;
  /** Counts edits begun or committed, so a step being decoded can tell that the canvas moved on. */
  private edits = 0;
  private travelling = false;

  constructor(private readonly host: UndoHost) {}

  /** Takes the step before an edit changes the canvas. */
  begin(): void {
    if (this.host.restoring()) return;
    this.armed = null;
    this.edits += 1;
    this.host.endNudges();
    this.history.record(this.host.state());
  }

  /**
   * Takes the step of an edit that may still be called off (an Alt-drag duplicate): it becomes a
   * step, and empties the redo list, only when the answer is called.
   */
  hold(): () => void {
    if (this.host.restoring()) return () => {};
    const state = this.host.state();
    this.armed = null;
    this.edits += 1;
    return () => {
      if (this.host.restoring()) return;
      this.host.endNudges();
      this.history.record(state);
    };
  }

  /** Takes steps as the canvas's gestures and text edits go. */
  follow(canvas: Canvas, editingText: () => boolean): void {
    canvas.on('before:transform', () => this.arm());
    canvas.on('text:editing:entered', () => this.arm());
    for (const event of ['object:moving', 'object:scaling', 'object:rotating', 'object:skewing', 'object:resizing', 'text:changed'] as const)
      canvas.on(event, () => this.beginArmed());
    canvas.on('mouse:up', () => {
      if (!editingText()) this.disarm();
    });
    canvas.on('text:editing:exited', () => this.disarm());
  }

  /** Keeps the state a gesture starts from; it becomes a step once the gesture changes something. */
  private arm(): void {
    this.armed = this.host.restoring() ? null : this.host.state();
  }

  private beginArmed(): void {
    const state = this.armed;
    if (!state || this.host.restoring()) return;
    this.armed = null;
    this.edits += 1;
    this.host.endNudges();
    this.history.record(state);
  }

  disarm(): void {
    this.armed = null;
  }

  /** An edit was committed. */
  edited(): void {
    this.edits += 1;
  }

  clear(): void {
    this.history.clear();
  }

  /**
   * Goes one step back or forward. The step's state is decoded first (null: it could not be, and
   * that was said) and lands only if `stillHere()` and no edit was made meanwhile; otherwise nothing
   * changes, the history included. Resolves whether the step was taken.
   */
  async travel<R>(
    direction: 'undo' | 'redo',
    decode: (state: CanvasPieces) => Promise<R | null>,
    stillHere: () => boolean,
    land: (decoded: R) => void,
  ): Promise<boolean> {
    if (this.travelling) return false;
    const current = this.host.state();
    const state = direction === 'undo' ? this.history.peekUndo(current) : this.history.peekRedo(current);
    if (state === null) return false;
    const edits = this.edits;
    this.travelling = true;
    let decoded: R | null;
    try {
      decoded = await decode(state);
    } finally {
      this.travelling = false;
    }
    if (decoded === null || !stillHere() || edits !== this.edits) return false;
    if (direction === 'undo') this.history.undo(current);
    else this.history.redo(current);
    land(decoded);
    return true;
  }
}
