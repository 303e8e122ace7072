// Saving a drawing: explicit, automatic (400 ms after the last change) and as a copy, with the
// recovery draft written first so unsaved work always survives a crash.
import type { Envelope } from '../engine/engine';
import type { DocumentText } from '../engine/saved-text';
import { invoke } from '../native';
import { removeDraft, writeDraft } from './drafts';
import type { Documents, SavedCanvas } from './lifecycle';
import { displayName, fileName, suggestedName } from './names';
import { rememberLast, touchRecent } from './recent';
import { setStatus, setWindowTitle } from '../ui/status';
import { type Tab, isDirty } from './tabs';

/** The text of a stored snapshot (an inactive tab). */
function plainText(envelope: Envelope): DocumentText {
  const text = JSON.stringify(envelope);
  const canvas = (): string => JSON.stringify(envelope.json);
  return { text, bytes: () => new Blob([text]), canvas, canvasBytes: () => new Blob([canvas()]) };
}

export type SaveMode = 'auto' | 'explicit' | 'copy';

export interface Saved {
  path: string;
  stamp: string;
}

/** Saves one drawing tab; resolves true when it is saved, false when the save was not done. */
export async function saveTab(docs: Documents, tab: Tab, mode: SaveMode): Promise<boolean> {
  const active = tab.id === docs.strip.activeId;
  const status = (...args: Parameters<typeof setStatus>): void => {
    if (active) setStatus(...args);
  };
  docs.cancelAutoSave(tab);
  if (!docs.strip.find(tab.id) || tab.kind !== 'canvas') return false;
  if (mode === 'auto' && !isDirty(tab)) return true;

  if (!active && !tab.doc) return false;
  const documentId = mode === 'copy' ? crypto.randomUUID() : tab.documentId;
  // An automatic save takes the text written between frames (after a pan or zoom, the text it
  // already had): only the view changed, or the objects are written without holding up a frame.
  if (active && mode === 'auto') await docs.engine.prepareText();
  const saved = active ? docs.engine.documentText(documentId, mode !== 'auto') : plainText({ ...tab.doc!, documentId });
  const { text } = saved;
  // The draft and the file get the same bytes, encoded between frames where they could be.
  const bytes = saved.bytes();
  const background = active ? docs.engine.background : tab.doc!.background;
  const revision = tab.revision;
  // The draft keeps unsaved work through a crash; failing to write it never keeps the file itself
  // from being saved. Only an untitled drawing's automatic save has nothing but the draft.
  let draftFailure: unknown = null;
  if (isDirty(tab))
    await writeDraft(tab, bytes).catch((error: unknown) => (draftFailure = error ?? 'recovery'));

  if (mode === 'auto' && !tab.path) {
    if (draftFailure !== null) throw draftFailure;
    status('status.recovered', 'dirty');
    return false;
  }
  if (mode === 'auto' && tab.autoBlocked) {
    status('status.saveCopy');
    return false;
  }
  if (mode === 'explicit' && tab.path && !isDirty(tab) && docs.idsOnDisk.has(documentId)) {
    status('status.saved');
    return true;
  }

  status('status.saving');
  let written: Saved | null;
  try {
    written = await invoke<Saved | null>('save_file', {
      path: mode === 'copy' ? null : tab.path,
      stamp: tab.stamp,
      text: bytes,
      name: suggestedName(tab.name),
    });
  } catch (error) {
    tab.autoBlocked = true;
    status('status.saveCopy');
    // The tab shows the failure too, also when it is not the one on the canvas.
    docs.shell.renderTabs();
    throw error;
  }
  if (!written) {
    if (active) docs.showTabStatus(tab);
    return false;
  }
  await recordSaved(docs, tab, written, {
    documentId, revision, background, text, canvasText: saved.canvas, canvasBytes: saved.canvasBytes, size: bytes.size,
  }, mode !== 'auto');
  return true;
}

/** After a drawing's file is written: the tab follows the file, and the recent list, the draft and the versions learn of it. */
export async function recordSaved(
  docs: Documents, tab: Tab, written: Saved,
  saved: { documentId: string; revision: number; background: string; text: string } & Omit<SavedCanvas, 'background'>,
  explicit: boolean,
): Promise<void> {
  const { documentId, revision, background, text, canvasText, canvasBytes, size } = saved;
  const active = tab.id === docs.strip.activeId;
  Object.assign(tab, {
    documentId, path: written.path, stamp: written.stamp, name: displayName(fileName(written.path)),
    savedRevision: revision, autoBlocked: false,
  });
  docs.idsOnDisk.add(documentId);
  // The file is written: what follows is bookkeeping, and its failure (full local storage, a draft
  // that cannot be removed) does not make the save a failure.
  try {
    rememberLast(docs.projectId, written.path);
  } catch {
    // The last drawing of the project is only a convenience at the next start.
  }
  // Automatic saves keep the thumbnail they have: drawing on would otherwise pay for a picture every pause.
  touchRecent(written.path, tab.name, background, active && explicit ? docs.engine.thumbnail() : null);
  let key: 'status.saved' | 'status.saving' = 'status.saving';
  if (tab.revision === revision) {
    await removeDraft(tab);
    key = 'status.saved';
  }
  if (active) {
    setStatus(key);
    setWindowTitle(tab.name);
  }
  docs.shell.saved(documentId, { background, canvasText, canvasBytes, size }, text);
  if (explicit) docs.shell.refreshTree();
  docs.shell.renderTabs();
}
