// The page's local versions: the database opened once on first use, the checkpoint rule, and
// named versions. A blocked or missing database only disables versions; other failures are shown.
import type { DocumentEnvelope } from '../model/types';
import { newId } from '../model/ids';
import type { SavedCanvas } from '../documents/lifecycle';
import { Checkpoints, type Thumbnailer, type VersionClock, versionRecord } from './checkpoint';
import { versionDigest } from './digest';
import { type VersionRecord, VersionStore } from './store';

export class VersionsUnavailable extends Error {}

export class LocalVersions {
  private opening: Promise<VersionStore> | null = null;
  readonly checkpoints: Checkpoints;

  constructor(
    private readonly report: (error: unknown) => void,
    private readonly thumbnail: Thumbnailer = async () => undefined,
    private readonly clock: VersionClock = { now: () => Date.now(), newId },
  ) {
    this.checkpoints = new Checkpoints(() => this.store(), clock, thumbnail);
  }

  store(): Promise<VersionStore> {
    this.opening ??= typeof indexedDB === 'undefined'
      ? Promise.reject(new VersionsUnavailable('IndexedDB is not available'))
      : VersionStore.open().catch((error: unknown) => {
        throw new VersionsUnavailable(error instanceof Error ? error.message : String(error));
      });
    return this.opening;
  }

  /** After a successful save: a checkpoint when due; failures go to the message line. */
  afterSave(documentId: string, saved: SavedCanvas, text: string): Promise<void> {
    return this.checkpoints.afterSave(documentId, saved, text).then(
      () => {},
      (error: unknown) => {
        if (!(error instanceof VersionsUnavailable)) this.report(error);
      },
    );
  }

  /** Stores a named version of the given content, without the time and digest checks. */
  async saveNamed(documentId: string, label: string, envelope: DocumentEnvelope, text: string): Promise<VersionRecord> {
    const store = await this.store();
    const digest = await versionDigest(envelope.background, envelope.json);
    const record = versionRecord(this.clock, documentId, label, digest, text, await this.thumbnail(documentId));
    await store.add(record, text, false);
    return record;
  }
}
