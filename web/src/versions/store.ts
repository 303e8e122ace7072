// The local version database: "versions" holds one record per version (index "document" on
// documentId), "contents" the drawing's JSON text under the same id. Adding a version writes the
// record, the content and every prune in one transaction. The text is stored as a string: the
// web view refuses Blob values in this page's database (the transaction fails without an error).
import { prunedIds } from './prune';

export const DATABASE = 'quillary-local-versions';

export interface VersionRecord {
  id: string;
  documentId: string;
  time: number;
  label: string;
  digest: string;
  bytes: number;
  preview?: string;
}

const done = <T>(request: IDBRequest<T>): Promise<T> =>
  new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });

const finished = (tx: IDBTransaction): Promise<void> =>
  new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => reject(tx.error ?? new Error('Transaction aborted'));
  });

export class VersionStore {
  private constructor(private readonly db: IDBDatabase) {}

  /** Opens (and on first use creates) the database; a blocked open fails. */
  static open(factory: IDBFactory = indexedDB): Promise<VersionStore> {
    return new Promise((resolve, reject) => {
      const request = factory.open(DATABASE, 1);
      request.onupgradeneeded = () => {
        const db = request.result;
        db.createObjectStore('versions', { keyPath: 'id' }).createIndex('document', 'documentId');
        db.createObjectStore('contents');
      };
      request.onsuccess = () => resolve(new VersionStore(request.result));
      request.onerror = () => reject(request.error);
      request.onblocked = () => reject(new Error('Local version database is blocked'));
    });
  }

  /** The drawing's versions, newest first. */
  async list(documentId: string): Promise<VersionRecord[]> {
    const tx = this.db.transaction('versions', 'readonly');
    const records = await done(tx.objectStore('versions').index('document').getAll(documentId) as IDBRequest<VersionRecord[]>);
    return records.sort((a, b) => b.time - a.time);
  }

  /** Stores a version and its content; with `prune`, drops the automatic versions over the limits. */
  async add(record: VersionRecord, text: string, prune: boolean): Promise<string[]> {
    const tx = this.db.transaction(['versions', 'contents'], 'readwrite');
    const versions = tx.objectStore('versions');
    const contents = tx.objectStore('contents');
    const doomed: string[] = [];
    versions.put(record);
    contents.put(text, record.id);
    if (prune) {
      const all = versions.index('document').getAll(record.documentId) as IDBRequest<VersionRecord[]>;
      all.onsuccess = () => {
        for (const id of prunedIds(all.result)) {
          versions.delete(id);
          contents.delete(id);
          doomed.push(id);
        }
      };
    }
    await finished(tx);
    return doomed;
  }

  async remove(id: string): Promise<void> {
    const tx = this.db.transaction(['versions', 'contents'], 'readwrite');
    tx.objectStore('versions').delete(id);
    tx.objectStore('contents').delete(id);
    await finished(tx);
  }

  /** The stored drawing text of a version. */
  async content(id: string): Promise<string> {
    const tx = this.db.transaction('contents', 'readonly');
    const blob = await done(tx.objectStore('contents').get(id) as IDBRequest<Blob | string | undefined>);
    if (blob === undefined) throw new Error('Version content is missing');
    return typeof blob === 'string' ? blob : blob.text();
  }

  close(): void {
    this.db.close();
  }
}
