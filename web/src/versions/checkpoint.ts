// The automatic checkpoint after each successful save: at most one per drawing every 5 minutes
// (remembered per page and checked against the newest stored version), none when the content is
// unchanged; pruning follows in the same transaction.
import type { SavedCanvas } from '../documents/lifecycle';
import { canvasBytesDigest, canvasTextDigest } from './digest';
import type { VersionRecord, VersionStore } from './store';

export const CHECKPOINT_INTERVAL_MS = 5 * 60 * 1000;

/** Makes the thumbnail (a data URL) of a drawing's version, or nothing when it is not on the canvas. */
export type Thumbnailer = (documentId: string) => Promise<string | undefined>;

export interface VersionClock {
  now(): number;
  newId(): string;
}

export class Checkpoints {
  private readonly last = new Map<string, number>();

  constructor(
    private readonly store: () => Promise<VersionStore>,
    private readonly clock: VersionClock,
    private readonly thumbnail: Thumbnailer = async () => undefined,
  ) {}

  /** Each drawing's checkpoint in progress: overlapping saves are judged one after another. */
  private readonly running = new Map<string, Promise<unknown>>();

  /** Records a version of saved content when due; resolves with it, or null when skipped. */
  afterSave(documentId: string, saved: SavedCanvas, text: string): Promise<VersionRecord | null> {
    const previous = this.running.get(documentId) ?? Promise.resolve();
    const run = previous.then(
      () => this.checkpoint(documentId, saved, text),
      () => this.checkpoint(documentId, saved, text),
    );
    this.running.set(documentId, run);
    const forget = () => {
      if (this.running.get(documentId) === run) this.running.delete(documentId);
    };
    run.then(forget, forget);
    return run;
  }

  private async checkpoint(documentId: string, saved: SavedCanvas, text: string): Promise<VersionRecord | null> {
    const now = this.clock.now();
    const last = this.last.get(documentId);
    if (last !== undefined && now - last < CHECKPOINT_INTERVAL_MS) return null;
    const store = await this.store();
    const digest = saved.canvasBytes
      ? await canvasBytesDigest(saved.background, saved.canvasBytes())
      : await canvasTextDigest(saved.background, saved.canvasText());
    const [newest] = await store.list(documentId);
    if (newest && (now - newest.time < CHECKPOINT_INTERVAL_MS || newest.digest === digest)) {
      this.last.set(documentId, newest.time);
      return null;
    }
    const record = versionRecord(this.clock, documentId, '', digest, text, await this.thumbnail(documentId), saved.size);
    await store.add(record, text, true);
    this.last.set(documentId, now);
    return record;
  }
}

/** A version record for stored text; `size` is its size in bytes when already known. */
export function versionRecord(
  clock: VersionClock, documentId: string, label: string, digest: string, text: string, preview?: string, size?: number,
): VersionRecord {
  const record: VersionRecord = {
    id: clock.newId(), documentId, time: clock.now(), label, digest, bytes: size ?? new Blob([text]).size,
  };
  if (preview) record.preview = preview;
  return record;
}
