// The document status: screen-reader line, root state attribute, badge and window title.
import { currentWindow, hasNative } from '../native';
import { t } from './i18n';

export type DocState = 'clean' | 'dirty' | 'error' | 'notice';
export type StatusKey = 'status.draft' | 'status.dirty' | 'status.saving' | 'status.saved' | 'status.opened'
  | 'status.renamed' | 'status.saveCopy' | 'status.recovered' | 'status.recoveredCopy' | 'status.openFailed';

const stateOf: Record<StatusKey, DocState> = {
  'status.draft': 'clean', 'status.dirty': 'dirty', 'status.saving': 'dirty', 'status.saved': 'clean',
  'status.opened': 'clean', 'status.renamed': 'clean', 'status.saveCopy': 'error', 'status.recovered': 'dirty',
  'status.recoveredCopy': 'notice', 'status.openFailed': 'error',
};

let shown: { key: StatusKey; state: DocState } = { key: 'status.draft', state: 'clean' };

/** Sets the status; `state` overrides the key's usual state (unsaved changes while autosave is blocked). */
export function setStatus(key: StatusKey, state: DocState = stateOf[key]): void {
  shown = { key, state };
  renderStatus();
}

export const currentStatus = (): { key: StatusKey; state: DocState } => shown;

export function renderStatus(): void {
  const studio = document.getElementById('studio');
  const line = document.getElementById('status');
  const badge = document.getElementById('status-badge');
  studio?.setAttribute('data-doc-state', shown.state);
  if (line) line.textContent = t(shown.key);
  if (badge) {
    const badgeKey = shown.state === 'error' ? 'status.saveFailed' : shown.state === 'notice' ? 'status.recovered' : '';
    badge.hidden = !badgeKey;
    badge.textContent = badgeKey ? t(badgeKey) : '';
    badge.title = t(shown.key);
    badge.dataset.state = shown.state;
  }
}

/** "<name> — Quillary", on the window and the document. */
export function setWindowTitle(name: string): void {
  const title = `${name} — Quillary`;
  document.title = title;
  if (hasNative()) currentWindow.setTitle(title);
}
