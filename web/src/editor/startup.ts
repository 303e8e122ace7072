// Start-up of the editor page's studio, run once with the page inert: settings, the recovery drafts,
// subscriptions, ready, the open queue, then the launcher or a blank drawing. The page's entry has
// read the settings, the drafts and the first queued documents already (see start-state).
import { composingText } from '../ui/composition';
import { currentWindow, hasNative, listen } from '../native';
import type { Dispatch } from '../ui/dispatch';
import { applyAppearance, applyLanguage, applyRulers } from './apply-settings';
import { drainOpenQueue, handleDrop } from './incoming';
import { forgetEarlierDraft, parseDraft, writeDraft } from '../documents/drafts';
import type { Documents } from '../documents/lifecycle';
import { errorText, showMessage } from '../ui/messages';
import type { SerialQueue } from '../documents/queue';
import { type AppSettings, normaliseSettings } from '../ui/settings';
import type { StartState } from './start-state';
import { setStatus } from '../ui/status';
import { t } from '../ui/i18n';
import { inTextField } from '../tools/focus';

export interface StartContext {
  docs: Documents;
  queue: SerialQueue;
  dispatch: Dispatch;
  onSettings: (record: AppSettings) => void;
}

export function applySettings(docs: Documents, record: AppSettings, first: boolean): void {
  const previous = docs.settings;
  docs.settings = normaliseSettings(record);
  applyAppearance(docs.settings);
  if (first || previous.language !== docs.settings.language) applyLanguage(docs.settings.language);
  if (first || previous.showRulers !== docs.settings.showRulers) applyRulers(docs.settings.showRulers);
  // The width the user picked stays until the default itself changes.
  if (first || previous.defaultStrokeWidth !== docs.settings.defaultStrokeWidth)
    docs.engine.setStrokeWidth(docs.settings.defaultStrokeWidth);
}

/**
 * Brings back every stored draft, each in its own untitled tab marked changed. A draft an earlier
 * version left becomes the restored tab's own before it is removed, so it is never lost between the two.
 */
async function recoverDrafts(docs: Documents, read: StartState['drafts']): Promise<void> {
  let recovered = false;
  for (const { id, stored } of await read) {
    try {
      const draft = parseDraft(stored);
      const tab = await docs.openContent(JSON.parse(draft.text), {
        name: draft.name ?? t('doc.untitled'), revision: 1, draftId: id ?? undefined, owned: true,
      });
      recovered = true;
      if (id === null) await writeDraft(tab, draft.text).then(forgetEarlierDraft);
    } catch (error) {
      // The other drafts still come back; this one stays stored.
      showMessage(errorText(error));
    }
  }
  if (!recovered) return;
  setStatus('status.recoveredCopy');
  window.dispatchEvent(new CustomEvent('sketchloom:recovery'));
}

function subscribe({ docs, queue, dispatch, onSettings }: StartContext, menu: (action: string) => void): void {
  listen<AppSettings>('settings-changed', (record) => onSettings(record));
  listen<[string[], number, number]>('files-dropped', ([paths, x, y]) => {
    void queue.user(() => handleDrop(docs, paths, x, y));
  });
  composingText(); // starts watching
  listen<string>('file-menu', (action) => {
    // Accelerators arrive here too: none acts over quick search or an input method's composition.
    if (composingText() || (document.getElementById('search-dialog') as HTMLDialogElement | null)?.open) return;
    // Quit is never dropped: it waits for what runs (see the quit action).
    if (action === 'quit') return dispatch('quit');
    menu(action);
  });
  // Edit ▸ Undo / Redo / Select All: text fields keep their own, the drawing has the canvas's.
  listen<'undo' | 'redo' | 'select-all'>('edit-menu', (action) => {
    if (!queue.ready || queue.busy) return;
    if (inTextField(document.activeElement) || docs.engine.editingText) document.execCommand(action === 'select-all' ? 'selectAll' : action);
    else dispatch(action);
  });
  // Opening switches the canvas: it holds the queue, so tool calls wait for it to end.
  listen('document-open', () => void queue.inTurn(() => drainOpenQueue(docs)));
  listen('close-requested', () => dispatch('quit'));
  currentWindow.interceptClose();
}

function runMenu({ docs, dispatch }: StartContext, action: string): void {
  // Shift+Ctrl+W on the launcher closes it when other tabs exist.
  if (action === 'launcher' && docs.isLauncherActive() && docs.strip.tabs.length > 1) dispatch('close-tab');
  else dispatch(action);
}

/**
 * `early` are the requests the first launcher took before the studio had loaded: they run after
 * start-up, before the menu commands given during it.
 */
export async function start(context: StartContext, initial: StartState, early: Array<() => void> = []): Promise<void> {
  const { docs, queue } = context;
  // Menu commands given while start-up runs (the desktop's "New Drawing" starting the application,
  // Ctrl+N while the first drawing opens) wait for it and then run in order, each in its turn.
  const held: Array<() => void> = [...early];
  let starting = true;
  const menu = (action: string): void => {
    if (starting) held.push(() => runMenu(context, action));
    else if (queue.ready && !queue.busy) runMenu(context, action);
  };
  const studio = document.getElementById('studio') as HTMLElement;
  // Start-up is one operation to the user: the page stays inert from one of its steps to the next
  // (each resumes in the same turn the step before ended in, so nothing can slip in between).
  const settled = async (): Promise<void> => {
    await queue.between(() => undefined);
    studio.inert = true;
  };
  const runHeld = async (): Promise<void> => {
    for (let request = held.shift(); request !== undefined; request = held.shift()) {
      // A user-started operation is ignored while another one runs (a document handed in, say).
      while (queue.busy) await settled();
      request();
      await settled();
    }
  };
  try {
    applySettings(docs, initial.settings, true);
    docs.engine.clear(docs.settings.defaultBackground);
    try {
      await recoverDrafts(docs, initial.drafts);
    } catch (error) {
      showMessage(errorText(error));
    }
    if (hasNative()) subscribe(context, menu);
    docs.ready = queue.ready = true;
    studio.inert = false;
    document.body.dataset.ready = 'true';
    // The rest is a document operation like any other: nothing the user starts can run beside it.
    await queue.user(async () => {
      try {
        for (const path of await initial.queued) await docs.open(path);
        // Documents handed over after the entry read the queue, before the studio listened.
        if (hasNative()) await drainOpenQueue(docs);
      } catch (error) {
        showMessage(errorText(error));
      }
    });
    studio.inert = true;
    // A held "New Drawing" stands in for the first view.
    await runHeld();
    await queue.inTurn(async () => {
      if (docs.strip.tabs.length) return;
      try {
        if (docs.settings.launchMode === 'launcher') await docs.showLauncher();
        else await docs.newDrawing();
      } catch (error) {
        setStatus('status.openFailed');
        throw error;
      }
    });
    await runHeld();
  } catch (error) {
    setStatus('status.openFailed');
    showMessage(errorText(error));
  } finally {
    starting = false;
    studio.inert = queue.busy;
  }
}
