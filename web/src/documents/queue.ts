// The one serial queue for document operations. A user operation is ignored before start-up has
// finished or while another one runs, makes the page inert while it runs, and reports its failure.
export class SerialQueue {
  ready = false;
  private tail: Promise<unknown> = Promise.resolve();
  private running = false;

  constructor(
    private readonly setInert: (inert: boolean) => void,
    private readonly report: (error: unknown) => void,
  ) {}

  get busy(): boolean {
    return this.running;
  }

  /** Runs a user-started operation; resolves false when it was ignored. */
  user(operation: () => Promise<unknown>): Promise<boolean> {
    if (!this.ready || this.running) return Promise.resolve(false);
    this.running = true;
    this.setInert(true);
    const run = this.tail.then(operation).then(
      () => true,
      (error: unknown) => {
        this.report(error);
        return true;
      },
    );
    this.tail = run.finally(() => {
      this.running = false;
      this.setInert(false);
    });
    return this.tail.then(() => run);
  }

  /** Runs an operation in turn, never ignored, and hands back its result or failure to the caller. */
  wait<T>(operation: () => Promise<T>): Promise<T> {
    const run = this.tail.then(() => {
      this.running = true;
      this.setInert(true);
      return operation();
    });
    this.tail = run.then(
      () => undefined,
      () => undefined,
    ).finally(() => {
      this.running = false;
      this.setInert(false);
    });
    return run;
  }

  /** Runs an operation in turn, never ignored, and reports its failure (documents handed in from outside). */
  inTurn(operation: () => Promise<unknown>): Promise<void> {
    return this.wait(operation).then(
      () => undefined,
      (error: unknown) => this.report(error),
    );
  }

  /**
   * Runs an operation now, or, while a document operation runs, right after it and whatever waits
   * before it: what it changes then lands on the drawing that operation leaves shown.
   */
  between<T>(operation: () => Promise<T> | T): Promise<T> {
    if (!this.running) return Promise.resolve(operation());
    const run = this.tail.then(operation);
    this.tail = run.then(
      () => undefined,
      () => undefined,
    );
    return run;
  }

  /** Runs a background operation (automatic saves) in order, without the inert state. */
  background(operation: () => Promise<unknown>): Promise<void> {
    const run = this.tail.then(operation).then(
      () => undefined,
      (error: unknown) => this.report(error),
    );
    this.tail = run;
    return run;
  }
}
