// The audience receiver: takes scene packets in revision order, applies them one after another to
// the audience's surface, and asks for a full scene whenever it loses track.
import type { AudiencePacket, AudienceView, LiveStroke, PointerState } from '../scene/packet';

/** What the receiver drives: the read-only canvas, the view, the ink and the pointer overlay. */
export interface AudienceSurface {
  setView(view: AudienceView): void;
  setPointer(state: PointerState | null): void;
  /** The stroke shown (its points may be extended in place), or null to clear it. */
  showStroke(stroke: LiveStroke | null, discardCache?: boolean): void;
  /**
   * Applies the scene part of a packet; resolves false when `current()` turned false meanwhile
   * (the work was abandoned), rejects when the scene could not be applied.
   */
  applyScene(packet: AudiencePacket, current: () => boolean): Promise<boolean>;
  /** Renders and shows the stage after a scene was applied. */
  sceneShown(): void;
}

const changesScene = (packet: AudiencePacket): boolean =>
  Boolean(packet.reset || packet.objects || packet.order || packet.light || packet.extras);

export class AudienceReceiver {
  applied = 0;
  private generation = 0;
  private stroke: LiveStroke | null = null;
  private strokeRevision = 0;
  private lastSceneRevision = 0;
  awaitingBaseline = true;
  private resetFailed = false;
  blocked = false;
  private chain: Promise<void> = Promise.resolve();

  constructor(
    private readonly surface: AudienceSurface,
    /** Asks the presenter's side for a full scene. */
    private readonly requestFull: () => void,
    /** Called after each scene application (the LAN page hides its status then). */
    private readonly onScene: () => void = () => {},
  ) {}

  /** Resolves when all scene work queued so far has finished. */
  settled(): Promise<void> {
    return this.chain;
  }

  receive(packet: AudiencePacket): void {
    const scene = changesScene(packet);
    if (packet.reset) {
      this.blocked = false;
      this.generation += 1;
      this.awaitingBaseline = false;
      this.chain = Promise.resolve();
    } else {
      if (this.awaitingBaseline || !(packet.revision > this.applied)) return;
      if (this.blocked) {
        if (scene) this.askForFull();
        return;
      }
      if (packet.revision !== this.applied + 1) return this.askForFull();
    }
    this.applied = packet.revision;
    if (packet.view) this.surface.setView(packet.view);
    if ('pointer' in packet) this.surface.setPointer(packet.pointer ?? null);
    if ('stroke' in packet) {
      this.strokeRevision = this.applied;
      this.stroke = packet.stroke ? { ...packet.stroke, points: [...packet.stroke.points] } : null;
      if (this.stroke || !scene) this.surface.showStroke(this.stroke, true);
    } else if (packet.strokeTail) {
      const tail = packet.strokeTail;
      const shown = this.stroke;
      if (!shown || shown.id !== tail.id || !(tail.from >= 0) || tail.from > shown.points.length) return this.askForFull();
      this.strokeRevision = this.applied;
      const rewound = tail.from < shown.points.length;
      shown.points.length = tail.from;
      shown.points.push(...tail.points);
      this.surface.showStroke(shown, rewound);
    }
    if (scene) {
      this.lastSceneRevision = this.applied;
      this.queue(packet, this.generation);
    }
  }

  private queue(packet: AudiencePacket, generation: number): void {
    const current = () => generation === this.generation;
    this.chain = this.chain.then(async () => {
      if (!current()) return;
      try {
        if (!(await this.surface.applyScene(packet, current))) return;
        if (packet.stroke === null && this.strokeRevision === packet.revision) {
          this.stroke = null;
          this.surface.showStroke(null, true);
        }
        this.surface.sceneShown();
        this.onScene();
        if (packet.reset) this.resetFailed = false;
      } catch (error) {
        console.error('Scene update failed:', error);
        if (!current()) return;
        if (packet.reset && this.resetFailed && this.lastSceneRevision === packet.revision) {
          this.generation += 1;
          this.blocked = true;
          return;
        }
        if (packet.reset) this.resetFailed = true;
        this.askForFull();
      }
    });
  }

  /** Asks once until the next full packet arrives. */
  private askForFull(): void {
    if (this.awaitingBaseline) return;
    this.awaitingBaseline = true;
    this.generation += 1;
    this.requestFull();
  }
}
