// The life of documents on the page: new, open, switch, change tracking, close and quit.
// Every function here runs inside the serial queue; the dispatcher puts it there. Whatever leaves
// the active drawing first lets the engine settle: a stroke in progress ends there and additions
// still being decoded (strokes, pasted images) land there.
import type { TMat2D } from 'fabric';
import type { CanvasEngine, Envelope } from '../engine/engine';
import { currentWindow, hasNative, invoke } from '../native';
import { askUnsaved } from '../ui/dialogs';
import { t } from '../ui/i18n';
import { bindsToPath, displayName, fileName } from './names';
import { errorText, showMessage } from '../ui/messages';
import { rememberLast, renameRecent, touchRecent } from './recent';
import { removeDraft } from './drafts';
import { saveTab } from './saving';
import type { AppSettings } from '../ui/settings';
import { setStatus, setWindowTitle } from '../ui/status';
import { type Tab, TabStrip, isDirty, isPristine, launcherId } from './tabs';

/** What a version checkpoint digests of saved content: its paper and the text of its canvas JSON. */
export interface SavedCanvas {
  background: string;
  canvasText(): string;
  /** The canvas text as UTF-8, when the save holds it already. */
  canvasBytes?(): Blob;
  /** The saved text's size in bytes, when known without encoding it. */
  size?: number;
}

/** What the lifecycle asks of the rest of the page. */
export interface Shell {
  renderTabs(): void;
  showLauncher(visible: boolean): void;
  closePopovers(): void;
  stopShow(): Promise<void>;
  refreshTree(): void;
  /** A drawing was saved with this text (its paper and canvas text beside it): a local version checkpoint may follow. */
  saved(documentId: string, saved: SavedCanvas, text: string): void;
}

interface OpenedFile {
  path: string;
  text: string;
  stamp: string;
}

interface ContentOptions {
  path?: string | null;
  stamp?: string;
  name: string;
  reusePristine?: boolean;
  fit?: boolean;
  revision?: number;
  /** The draft this content comes from: the tab keeps it as its own. */
  draftId?: string;
  /** The document was parsed for this alone: nothing else holds it. */
  owned?: boolean;
}

export class Documents {
  readonly strip = new TabStrip();
  readonly idsOnDisk = new Set<string>();
  projectId = 'default';
  ready = false;
  /** Each drawing's pending automatic save, by tab: a change on one never delays or cancels another's. */
  private readonly autoTimers = new Map<string, number>();

  constructor(
    readonly engine: CanvasEngine,
    readonly shell: Shell,
    public settings: AppSettings,
    private readonly scheduleBackground: (operation: () => Promise<unknown>) => void,
  ) {
    engine.onChange(() => this.changed());
  }

  get active(): Tab | undefined {
    return this.strip.active;
  }

  emptyDocument(): Envelope {
    return { version: 4, json: { objects: [] }, background: this.settings.defaultBackground, updatedAt: Date.now() };
  }

  /** A committed change of the active drawing: count it and schedule the automatic save. */
  private changed(): void {
    const tab = this.active;
    if (!this.ready || tab?.kind !== 'canvas') return;
    tab.revision += 1;
    setStatus('status.dirty', tab.autoBlocked ? 'error' : 'dirty');
    this.shell.renderTabs();
    if (this.settings.autoSave) this.scheduleAutoSave(tab);
  }

  private scheduleAutoSave(tab: Tab): void {
    this.cancelAutoSave(tab);
    this.autoTimers.set(tab.id, window.setTimeout(() => {
      this.autoTimers.delete(tab.id);
      if (this.engine.isRestoring) return this.scheduleAutoSave(tab);
      this.scheduleBackground(() => saveTab(this, tab, 'auto'));
    }, 400));
  }

  /** Cancels one drawing's pending automatic save, or every drawing's. */
  cancelAutoSave(tab?: Tab): void {
    for (const [id, timer] of this.autoTimers) {
      if (tab && id !== tab.id) continue;
      window.clearTimeout(timer);
      this.autoTimers.delete(id);
    }
  }

  /** Pristine as seen now: the active tab is judged by the canvas, others by their snapshot. */
  pristine(tab: Tab): boolean {
    return isPristine(tab.id === this.strip.activeId ? { ...tab, doc: null } : tab, this.engine.isEmpty());
  }

  /** Keeps the active drawing's snapshot and view in its tab record. */
  storeActive(): void {
    const tab = this.active;
    if (tab?.kind !== 'canvas') return;
    tab.doc = this.engine.snapshot();
    tab.viewport = this.engine.viewTransform();
  }

  /** The status a freshly loaded tab shows. */
  showTabStatus(tab: Tab): void {
    if (tab.revision !== tab.savedRevision) setStatus('status.dirty', tab.autoBlocked ? 'error' : 'dirty');
    else setStatus(tab.path ? 'status.opened' : 'status.draft');
    setWindowTitle(tab.name);
  }

  async newDrawing(): Promise<void> {
    await this.openContent(this.emptyDocument(), { name: t('doc.untitled'), reusePristine: false });
  }

  /**
   * Opens a drawing by path, or through the system dialog when no path is given. Answers the tab
   * that shows it, or nothing when no file was chosen.
   */
  async open(path: string | null = null): Promise<Tab | undefined> {
    const known = path ? this.strip.byPath(path) : undefined;
    if (known) return this.activate(known).then(() => known);
    // A file that cannot be read is marked so, apart from content that does not load.
    const file = await invoke<OpenedFile | null>('open_file', { path }).catch((error: unknown) => {
      throw Object.assign(new Error(errorText(error)), { unreadable: true });
    });
    if (!file) return undefined;
    const already = this.strip.byPath(file.path);
    if (already) return this.activate(already).then(() => already);
    let value: unknown;
    try {
      value = JSON.parse(file.text);
    } catch {
      throw 'Invalid document';
    }
    const bound = bindsToPath(file.path, value);
    const tab = await this.openContent(value, {
      path: bound ? file.path : null,
      stamp: bound ? file.stamp : '',
      name: displayName(fileName(file.path)),
      owned: true,
    });
    if (!bound) return tab;
    this.idsOnDisk.add(tab.documentId);
    rememberLast(this.projectId, file.path);
    touchRecent(file.path, tab.name, this.engine.background, this.engine.thumbnail());
    return tab;
  }

  /** Puts a document into a tab: the pristine active tab is reused, else a new one is appended. */
  async openContent(document: unknown, options: ContentOptions): Promise<Tab> {
    await this.engine.settled();
    const path = options.path ?? null;
    const existing = path ? this.strip.byPath(path) : undefined;
    if (existing) {
      await this.activate(existing);
      return existing;
    }
    const current = this.active;
    const reuse = options.reusePristine !== false && current !== undefined && this.pristine(current);
    const limit = Math.max(1, this.settings.maxOpenTabs);
    if (!reuse && this.strip.canvasTabs.length >= limit) throw t('tabs.limitReached', { max: limit });
    this.storeActive();
    await this.shell.stopShow();
    try {
      await this.engine.load(document, null, options.owned);
    } catch (error) {
      if (current) [current.doc, current.viewport] = [null, null];
      throw error;
    }
    const documentId = (document as { documentId?: unknown }).documentId;
    const fields = {
      path, stamp: options.stamp ?? '', name: options.name, doc: null, viewport: null,
      revision: options.revision ?? 0, savedRevision: 0, autoBlocked: false,
      documentId: typeof documentId === 'string' && documentId ? documentId : crypto.randomUUID(),
      ...(options.draftId ? { draftId: options.draftId } : {}),
    };
    const tab = reuse && current ? Object.assign(current, fields) : this.strip.addCanvas(fields);
    this.strip.activeId = tab.id;
    this.shell.showLauncher(false);
    this.shell.closePopovers();
    this.showTabStatus(tab);
    if (options.fit) this.engine.fit(false);
    this.shell.renderTabs();
    this.shell.refreshTree();
    return tab;
  }

  /** Switches to a tab; drawing tabs come back from their snapshot with their view. */
  async activate(target: Tab): Promise<void> {
    await this.engine.settled();
    const current = this.active;
    if (current?.id === target.id) {
      if (target.kind === 'launcher') this.shell.showLauncher(true);
      return;
    }
    this.storeActive();
    if (current?.kind === 'canvas' && current.path && target.kind === 'launcher')
      touchRecent(current.path, current.name, current.doc?.background ?? this.engine.background, this.engine.thumbnail());
    await this.shell.stopShow();
    if (target.kind === 'launcher') {
      this.strip.activeId = target.id;
      this.shell.showLauncher(true);
      setWindowTitle(t('tabs.launcher'));
    } else {
      try {
        await this.engine.load(target.doc ?? this.emptyDocument(), target.viewport as TMat2D | null);
      } catch (error) {
        // The canvas still shows the drawing being left, which stays the active one.
        if (current?.kind === 'canvas') [current.doc, current.viewport] = [null, null];
        throw error;
      }
      this.strip.activeId = target.id;
      [target.doc, target.viewport] = [null, null];
      this.shell.showLauncher(false);
      this.showTabStatus(target);
    }
    this.shell.renderTabs();
  }

  /**
   * Shows a drawing before asking about its unsaved changes. One that cannot be loaded again is
   * asked about all the same, and saved from its snapshot: it never blocks closing or quitting.
   */
  private async showForQuestion(tab: Tab): Promise<void> {
    await this.activate(tab).catch((error: unknown) => showMessage(errorText(error)));
  }

  async showLauncher(): Promise<void> {
    await this.activate(this.strip.ensureLauncher(t('tabs.launcher')));
  }

  /** Closes a tab, asking first when it has unsaved changes; resolves false when refused. */
  async close(tab: Tab): Promise<boolean> {
    await this.engine.settled();
    if (!this.strip.canClose(tab)) return false;
    if (isDirty(tab)) {
      await this.showForQuestion(tab);
      const answer = await askUnsaved({ name: tab.name });
      if (answer === 'cancel') return false;
      if (answer === 'save' && !(await saveTab(this, tab, tab.autoBlocked ? 'copy' : 'explicit'))) return false;
    }
    // Saved, discarded or unchanged: the drawing leaves, and its draft with it.
    await removeDraft(tab);
    await this.shell.stopShow();
    const wasActive = tab.id === this.strip.activeId;
    this.cancelAutoSave(tab);
    if (wasActive && tab.kind === 'canvas' && tab.path) touchRecent(tab.path, tab.name, this.engine.background, this.engine.thumbnail());
    const next = this.strip.remove(tab.id);
    if (!this.strip.tabs.length) {
      this.engine.clear(this.settings.defaultBackground);
      await this.showLauncher();
    } else if (next) {
      await this.activate(next);
    }
    this.shell.renderTabs();
    return true;
  }

  async closeOthers(keep: Tab): Promise<void> {
    for (const tab of this.strip.tabs.filter((other) => other !== keep)) if (!(await this.close(tab))) break;
    if (this.strip.find(keep.id)) await this.activate(keep);
  }

  async closeRight(keep: Tab): Promise<void> {
    const index = this.strip.indexOf(keep.id);
    for (const tab of this.strip.tabs.slice(index + 1)) if (!(await this.close(tab))) break;
    if (this.strip.find(keep.id)) await this.activate(keep);
  }

  /** Quits after asking about every drawing with unsaved changes. */
  async quit(): Promise<void> {
    await this.engine.settled();
    this.storeActive();
    const dirty = this.strip.canvasTabs.filter(isDirty);
    if (dirty.length === 1) {
      const [tab] = dirty as [Tab];
      await this.showForQuestion(tab);
      const answer = await askUnsaved({ name: tab.name });
      if (answer === 'cancel') return;
      if (answer === 'save' && !(await saveTab(this, tab, tab.autoBlocked ? 'copy' : 'explicit'))) return;
      if (answer === 'discard') await removeDraft(tab);
    } else if (dirty.length > 1) {
      const answer = await askUnsaved({ count: dirty.length });
      if (answer === 'cancel') return;
      if (answer === 'discard') for (const tab of dirty) await removeDraft(tab);
      if (answer === 'save') {
        for (const tab of dirty) {
          await this.showForQuestion(tab);
          if (!(await saveTab(this, tab, tab.autoBlocked ? 'copy' : 'explicit'))) return;
        }
      }
    }
    this.cancelAutoSave();
    await this.shell.stopShow();
    if (hasNative()) currentWindow.destroy();
  }

  /** Renames the active drawing: in memory when untitled, on disk when bound. */
  async rename(tab: Tab, newName: string): Promise<void> {
    const name = newName.trim();
    if (!name || name === tab.name) return;
    if (!tab.path) {
      tab.name = name;
    } else {
      await this.renameFile(tab.path, name);
      // A drawing whose save failed keeps showing it: automatic saving stays blocked.
      if (isDirty(tab)) setStatus('status.dirty', tab.autoBlocked ? 'error' : 'dirty');
      else setStatus('status.saved');
    }
    setWindowTitle(tab.name);
    this.shell.renderTabs();
  }

  /**
   * Renames a drawing on disk; the tab holding it, the recent and starred lists and the tree follow.
   * Answers the tab that holds it, if any.
   */
  async renameFile(path: string, newName: string): Promise<Tab | undefined> {
    const renamed = await invoke<string>('rename_drawing', { path, newName });
    const name = displayName(fileName(renamed));
    renameRecent(path, renamed, name);
    const tab = this.strip.byPath(path);
    if (tab) [tab.path, tab.name] = [renamed, name];
    if (tab && tab === this.active) {
      rememberLast(this.projectId, renamed);
      setWindowTitle(name);
    }
    this.shell.refreshTree();
    this.shell.renderTabs();
    showMessage(t('status.renamedTo', { name }));
    return tab;
  }

  isLauncherActive(): boolean {
    return this.strip.activeId === launcherId;
  }
}
