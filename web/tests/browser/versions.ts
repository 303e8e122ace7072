// Browser side of the local version tests: the checkpoint rule against a real IndexedDB with a
// clock the test moves. Run by tests/browser/versions.test.mjs through the harness.
import { Checkpoints } from '../../src/versions/checkpoint';
import { LocalVersions } from '../../src/versions/local-versions';
import { VersionStore } from '../../src/versions/store';
import type { DocumentEnvelope } from '../../src/model/types';

let now = 0;
let counter = 0;
const clock = { now: () => now, newId: () => `v${String(++counter).padStart(3, '0')}` };
const minutes = (m: number) => m * 60 * 1000;
let storePromise: Promise<VersionStore> | null = null;
const store = () => (storePromise ??= VersionStore.open());
let checkpoints = new Checkpoints(store, clock);

const envelope = (label: string): DocumentEnvelope => ({
  version: 4, background: 'paper', updatedAt: 0, documentId: 'doc',
  json: { version: '7.4.0', objects: [{ type: 'IText', text: label }] },
});

/** What a save hands the checkpoint: the paper and the canvas JSON's text. */
const savedCanvas = (saved: DocumentEnvelope) => ({ background: saved.background, canvasText: () => JSON.stringify(saved.json) });

async function save(documentId: string, atMinutes: number, content: string, text = JSON.stringify(envelope(content))) {
  now = minutes(atMinutes);
  const record = await checkpoints.afterSave(documentId, savedCanvas(envelope(content)), text);
  return record?.id ?? null;
}

async function versions(documentId: string) {
  const list = await (await store()).list(documentId);
  return Promise.all(list.map(async (v) => ({ id: v.id, label: v.label, minute: v.time / minutes(1), bytes: v.bytes, digest: v.digest, content: await (await store()).content(v.id) })));
}

/** A fresh page session: the per-page memory of checkpoint times is gone, the database stays. */
function newSession() {
  checkpoints = new Checkpoints(store, clock);
}

async function named(documentId: string, atMinutes: number, label: string) {
  now = minutes(atMinutes);
  const local = new LocalVersions(() => {}, async () => undefined, clock);
  const e = envelope(label);
  return (await local.saveNamed(documentId, label, e, JSON.stringify(e))).id;
}

/** Two saves of one drawing whose checkpoints run at the same time; answers how many were stored. */
async function overlapping(documentId: string, atMinutes: number) {
  now = minutes(atMinutes);
  const records = await Promise.all(['one', 'two'].map((content) => checkpoints.afterSave(documentId, savedCanvas(envelope(content)), JSON.stringify(envelope(content)))));
  return records.filter(Boolean).length;
}

/** What a failing database gives the message line, and that a missing one stays silent. */
async function failures() {
  const reported: string[] = [];
  const broken = new LocalVersions((error) => reported.push(String(error)), async () => undefined, clock);
  (broken as unknown as { opening: Promise<unknown> }).opening = Promise.resolve({
    list: async () => { throw new Error('disk full'); },
  });
  await broken.afterSave('doc-x', savedCanvas(envelope('x')), '{}');
  const missing = new LocalVersions((error) => reported.push(`missing: ${error}`), async () => undefined, clock);
  (missing as unknown as { opening: Promise<unknown> | null }).opening = null;
  const saved = indexedDB;
  Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true });
  try {
    await missing.afterSave('doc-y', savedCanvas(envelope('y')), '{}');
  } finally {
    Object.defineProperty(window, 'indexedDB', { value: saved, configurable: true });
  }
  return reported;
}

declare global {
  interface Window {
    harness: Record<string, (...args: never[]) => unknown>;
  }
}

window.harness = { save, versions, newSession, named, failures, overlapping };
