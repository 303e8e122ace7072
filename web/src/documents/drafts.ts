// Recovery drafts, one for each drawing tab: a tab's draft holds its unsaved work through a crash
// and goes once that drawing is saved, discarded or closed. Saving one drawing never touches
// another's draft. The native side keeps them by the tab's draft id (a UUID, never a path).
import { hasNative, invoke } from '../native';
import type { Tab } from './tabs';

/**
 * Stores a drawing tab's draft: its name and its drawing's `text` (or the text's UTF-8 bytes). The
 * text crosses as it is (a request body, not a script string); the native side wraps the two into
 * the stored draft off the main thread.
 */
export function writeDraft(tab: Tab, text: string | Blob): Promise<unknown> {
  return invoke('recovery', { id: tab.draftId, name: tab.name, text });
}

/**
 * Removes a drawing tab's draft. A draft that cannot be removed only means it is offered once more
 * at the next start: that never turns a save or a close into a failure.
 */
export async function removeDraft(tab: Tab): Promise<void> {
  if (tab.kind !== 'canvas' || !hasNative()) return;
  await invoke('recovery', { id: tab.draftId, text: '' }).catch(() => undefined);
}

/** What a stored draft holds: the tab's name (when it had one) and its drawing's text. */
export function parseDraft(stored: string): { name: string | null; text: string } {
  const draft = JSON.parse(stored) as { name?: unknown; text?: unknown } | null;
  if (typeof draft?.text !== 'string') throw 'Invalid document';
  return { name: typeof draft.name === 'string' && draft.name ? draft.name : null, text: draft.text };
}

/** Every stored draft: each drawing's own, oldest first, then the single draft an earlier version left. */
export async function readDrafts(): Promise<Array<{ id: string | null; stored: string }>> {
  if (!hasNative()) return [];
  const [own, earlier] = await Promise.all([
    invoke<Array<{ id: string; text: string }>>('recovery_drafts'),
    invoke<string | null>('recovery', {}),
  ]);
  const drafts: Array<{ id: string | null; stored: string }> = own.map((draft) => ({ id: draft.id, stored: draft.text }));
  if (earlier) drafts.push({ id: null, stored: earlier });
  return drafts;
}

/** Once an earlier version's draft lives on as a tab's own draft, the single draft goes. */
export function forgetEarlierDraft(): Promise<unknown> {
  return invoke('recovery', { text: '' });
}
