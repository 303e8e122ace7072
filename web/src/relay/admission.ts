// Admits viewers in small batches: the newest key box per viewer, sent at most ten at a time, the
// first batch 100 ms after the first request and the rest 100 ms apart.
export interface Admission {
  viewerId: string;
  keyBox: string;
  /** The host's signature over the answer, with the room link's secret. */
  proof: string;
}

const BATCH = 10;
const DELAY_MS = 100;

export class AdmissionBatcher {
  private readonly queue = new Map<string, { keyBox: string; proof: string }>();
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(private readonly send: (entries: Admission[]) => void) {}

  add(viewerId: string, keyBox: string, proof: string): void {
    // A newer key box replaces the queued one but keeps the viewer's place.
    this.queue.set(viewerId, { keyBox, proof });
    this.arm();
  }

  /** The viewer left before its batch went out. */
  remove(viewerId: string): void {
    this.queue.delete(viewerId);
  }

  clear(): void {
    this.queue.clear();
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
  }

  private arm(): void {
    if (this.timer || !this.queue.size) return;
    this.timer = setTimeout(() => {
      this.timer = null;
      const entries = [...this.queue].slice(0, BATCH).map(([viewerId, box]) => ({ viewerId, ...box }));
      for (const { viewerId } of entries) this.queue.delete(viewerId);
      if (entries.length) this.send(entries);
      this.arm();
    }, DELAY_MS);
  }
}
