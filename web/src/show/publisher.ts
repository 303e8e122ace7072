// Sends a running show's scene packets: at most one about every 1/60 s, only when something was
// marked changed (or a full scene is due), never two at once. A failed publish pauses the show,
// and resuming sends a full scene.
import type { AudiencePacket, PointerState } from '../scene/packet';
import { SceneBuilder, type SceneSource } from '../scene/scene-builder';

const INTERVAL_MS = 1000 / 60;

/** What the publisher asks of the show it serves. */
export interface PublishingShow {
  /** The running show's id, or null. */
  sessionId(): string | null;
  readonly paused: boolean;
  readonly pauseRevision: number;
  pointer(): PointerState | null;
  send(id: string, packet: AudiencePacket): Promise<unknown>;
  /** A publish failed: the show pauses and reports the text. */
  failed(error: unknown): void;
  /** A packet reached the audience (the show recorder may take a frame). */
  published?(): void;
}

export class Publisher {
  changed = true;
  needsBaseline = true;
  retryWithBaseline = false;
  private builder: SceneBuilder | null;
  private inFlight: string | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private lastUpdateAt = -Infinity;

  constructor(
    source: SceneSource,
    private readonly show: PublishingShow,
  ) {
    this.builder = new SceneBuilder(source);
  }

  /** Something the audience sees may have changed. */
  markChanged(): void {
    this.changed = true;
    this.schedule();
  }

  /** The audience lost track: the next packet is a full one. */
  requestBaseline(): void {
    this.needsBaseline = true;
    this.schedule();
  }

  /** Resuming after a failed publish sends a full scene. */
  resumed(): void {
    if (!this.retryWithBaseline) return;
    this.needsBaseline = true;
    this.retryWithBaseline = false;
  }

  dispose(): void {
    this.builder = null;
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
  }

  private due(): boolean {
    return this.needsBaseline || (!this.show.paused && this.changed);
  }

  schedule(): void {
    const id = this.show.sessionId();
    if (!this.builder || !id || this.inFlight === id || this.timer || !this.due()) return;
    const wait = Math.max(0, INTERVAL_MS - (performance.now() - this.lastUpdateAt));
    this.timer = setTimeout(() => {
      this.timer = null;
      void this.publish();
    }, wait);
  }

  /** Builds the next packet and sends it. */
  async publish(): Promise<void> {
    const id = this.show.sessionId();
    const builder = this.builder;
    if (!id || !builder || this.inFlight === id || !this.due()) return;
    const pauseRevision = this.show.pauseRevision;
    this.inFlight = id;
    this.changed = false;
    this.lastUpdateAt = performance.now();
    const reset = this.needsBaseline;
    this.needsBaseline = false;
    try {
      const packet = builder.next(this.show.pointer(), reset, this.show.paused);
      if (!packet) return;
      const current = () => this.show.sessionId() === id && this.show.pauseRevision === pauseRevision;
      try {
        await this.show.send(id, packet);
        if (!this.show.paused && current()) this.show.published?.();
      } catch (error) {
        if (!current()) return;
        this.retryWithBaseline = true;
        this.show.failed(error);
      }
    } finally {
      if (this.inFlight === id) this.inFlight = null;
      this.schedule();
    }
  }
}
