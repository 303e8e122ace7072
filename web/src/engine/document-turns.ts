// Work begun on one document lands only on it: the canvas counts the documents it has held, and an
// addition (a finished stroke, a pasted image) or an undo step begun on an earlier one is dropped.
export class DocumentTurns {
  private generation = 0;
  private readonly inFlight = new Set<Promise<void>>();

  constructor(private readonly report: (text: string) => void, private readonly droppedText: () => string) {}

  /** The canvas now holds another document. */
  next(): void {
    this.generation += 1;
  }

  /** A check that the canvas still holds the document it holds now. */
  mark(): () => boolean {
    const generation = this.generation;
    return () => generation === this.generation;
  }

  /** See EngineHost.later. */
  later<T>(work: Promise<T>, land: (value: T) => void): Promise<void> {
    const here = this.mark();
    const done: Promise<void> = work
      .then((value) => {
        if (here()) land(value);
        else if (value) this.report(this.droppedText());
      })
      .catch((error: unknown) => this.report(error instanceof Error ? error.message : String(error)))
      .finally(() => this.inFlight.delete(done));
    this.inFlight.add(done);
    return done;
  }

  /** Resolves once every addition begun so far has landed (or been dropped). */
  async landed(): Promise<void> {
    while (this.inFlight.size) await Promise.all(this.inFlight);
  }
}
