// The undo history: snapshots of the canvas, newest last. The paper and the view are not part of it.
export const UNDO_LIMIT = 100;

export class History<T> {
  private undoList: T[] = [];
  private redoList: T[] = [];

  constructor(private readonly same: (a: T, b: T) => boolean) {}

  /** Stores the state before an edit; a repeat of the last state is not stored twice. */
  record(state: T): void {
    const last = this.undoList.at(-1);
    if (last === undefined || !this.same(last, state)) {
      this.undoList.push(state);
      if (this.undoList.length > UNDO_LIMIT) this.undoList.shift();
    }
    this.redoList = [];
  }

  /** The state to go back to, or null; `current` moves to the redo list. */
  undo(current: T): T | null {
    return this.step(this.undoList, this.redoList, current);
  }

  /** The state to go forward to, or null; `current` moves to the undo list. */
  redo(current: T): T | null {
    return this.step(this.redoList, this.undoList, current);
  }

  /** The state an undo would go back to, or null; nothing moves. */
  peekUndo(current: T): T | null {
    return this.peek(this.undoList, current);
  }

  peekRedo(current: T): T | null {
    return this.peek(this.redoList, current);
  }

  clear(): void {
    this.undoList = [];
    this.redoList = [];
  }

  get depth(): { undo: number; redo: number } {
    return { undo: this.undoList.length, redo: this.redoList.length };
  }

  // A snapshot equal to the current state (an edit that changed nothing, like a discarded click)
  // would make the step look dead, so such entries are passed over.
  private peek(from: T[], current: T): T | null {
    while (from.length && this.same(from.at(-1)!, current)) from.pop();
    return from.at(-1) ?? null;
  }

  private step(from: T[], to: T[], current: T): T | null {
    while (from.length && this.same(from.at(-1)!, current)) from.pop();
    const state = from.pop();
    if (state === undefined) return null;
    to.push(current);
    return state;
  }
}
