// The editor's show controller: starts, pauses and stops shows, keeps the dialog and the open
// button in step, publishes the scene while a show runs, polls the viewer count of a LAN show and
// shows the viewers' comments.
import type { Canvas } from 'fabric';
import { t } from '../editor/i18n';
import { errorText, showMessage } from '../editor/messages';
import { invoke, listen } from '../native';
import type { PointerTools } from '../presenter/pointer-tools';
import type { ShowArchive } from '../recording/archive';
import { CommentOverlay, type ViewerComment } from './comment-overlay';
import { Publisher } from './publisher';
import type { SceneSource } from './scene-builder';
import { type Display, ShowDialog } from './show-dialog';

export type ShowMode = 'local' | 'screen' | 'lan' | 'public';

export interface ShowStatus {
  active: boolean;
  paused: boolean;
  mode: ShowMode | null;
  invitation: string | null;
}

interface Started {
  id: string;
  invitation: string | null;
}

const STATS_INTERVAL_MS = 1500;

/** Maps an entry of the output list to a mode and display. */
export function outputMode(entry: string): { mode: ShowMode; display?: number } {
  if (entry === 'public') return { mode: 'public' };
  if (entry === 'lan') return { mode: 'lan' };
  if (/^\d+$/.test(entry)) return { mode: 'screen', display: Number(entry) };
  return { mode: 'local' };
}

export class ShowController {
  private session: Started | null = null;
  private mode: ShowMode | null = null;
  paused = false;
  pauseRevision = 0;
  private publisher: Publisher | null = null;
  private statsTimer: ReturnType<typeof setInterval> | null = null;
  readonly overlay = new CommentOverlay();
  private readonly dialog = new ShowDialog();
  private starting = false;

  constructor(
    private readonly source: SceneSource,
    canvas: Canvas,
    private readonly pointerTools: PointerTools,
    readonly archive: ShowArchive,
  ) {
    const changed = () => this.markAudienceChanged();
    canvas.on('after:render', changed);
    canvas.on('mouse:down', changed);
    canvas.on('mouse:up', changed);
    canvas.on('mouse:move', ({ e }) => {
      if (('buttons' in e && e.buttons) || ('touches' in e && e.touches.length)) changed();
    });
    for (const name of ['sketchloom:view', 'sketchloom:palette', 'sketchloom:background']) window.addEventListener(name, changed);
    listen<ViewerComment>('viewer-comment', (comment) => {
      this.overlay.push(comment);
      this.archive.comment(comment);
    });
    listen<string>('audience-ready', (id) => {
      if (this.session && id === this.session.id) this.publisher?.requestBaseline();
    });
    listen('audience-closed', () => {
      if (this.session && !this.session.invitation) void this.stop();
    });
    this.wireDialog();
  }

  get isOpen(): boolean {
    return this.dialog.isOpen;
  }

  /** Something the audience sees may have changed. */
  markAudienceChanged(): void {
    this.publisher?.markChanged();
  }

  getStatus(): ShowStatus {
    return { active: this.session !== null, paused: this.paused, mode: this.mode, invitation: this.session?.invitation ?? null };
  }

  /** Toggles the dialog. */
  async open(): Promise<void> {
    if (this.dialog.isOpen) return this.dialog.close();
    if (!this.session) {
      let displays: Display[] = [];
      try {
        displays = await invoke<Display[]>('displays');
      } catch (error) {
        showMessage(errorText(error));
      }
      this.dialog.showSetup(displays);
    }
    this.dialog.open();
  }

  /** Closes the dialog; true when it was open. */
  dismiss(): boolean {
    if (!this.dialog.isOpen) return false;
    this.dialog.close();
    return true;
  }

  /** Starts the output selected in the dialog. */
  start(): Promise<ShowStatus> {
    const { mode, display } = outputMode(this.dialog.selected);
    return this.startWithOptions(mode, display);
  }

  async startWithOptions(mode: ShowMode, display?: number | null): Promise<ShowStatus> {
    if (this.session || this.starting) return this.getStatus();
    if (mode === 'public') {
      // The relay client is not part of this build yet: say so rather than doing nothing.
      showMessage(t('present.publicUnavailable'));
      return this.getStatus();
    }
    this.starting = true;
    let started: Started;
    try {
      started = await invoke<Started>('start_show', { network: mode === 'lan', screen: mode === 'screen' ? (display ?? 0) : null });
    } catch (error) {
      showMessage(errorText(error));
      return this.getStatus();
    } finally {
      this.starting = false;
    }
    this.session = started;
    this.mode = mode;
    this.paused = false;
    this.overlay.clear();
    this.archive.started(`Quillary · ${t('present.title')}`, mode);
    this.dialog.setOpenButton('present.active', 'live');
    this.dialog.showLive(mode === 'lan');
    this.dialog.setStatus(started.invitation ? 'present.scan' : 'present.localReady');
    this.dialog.setPauseLabel(false);
    const controller = this;
    this.publisher = new Publisher(this.source, {
      sessionId: () => controller.session?.id ?? null,
      get paused() {
        return controller.paused;
      },
      get pauseRevision() {
        return controller.pauseRevision;
      },
      pointer: () => controller.pointerTools.getAudienceState(),
      send: (id, packet) => invoke('publish_audience_update', { id, update: packet }),
      failed: (error) => {
        controller.setPaused(true);
        showMessage(errorText(error));
      },
      published: () => controller.archive.published(),
    });
    this.publisher.requestBaseline();
    void this.publisher.publish();
    if (this.session !== started) return this.getStatus();
    if (started.invitation) {
      await this.dialog.showInvitation(started.invitation).catch(() => {});
      this.statsTimer = setInterval(() => void this.pollStats(), STATS_INTERVAL_MS);
      void this.pollStats();
    } else {
      await this.dialog.showInvitation(null);
      this.dialog.close();
    }
    return this.getStatus();
  }

  setPaused(flag: boolean): ShowStatus {
    if (!this.session) return this.getStatus();
    if (flag !== this.paused) this.pauseRevision += 1;
    if (!flag) this.publisher?.resumed();
    this.paused = flag;
    this.markAudienceChanged();
    this.dialog.setPauseLabel(flag);
    this.dialog.setOpenButton(flag ? 'present.paused' : 'present.active', flag ? 'paused' : 'live');
    return this.getStatus();
  }

  toggle(): ShowStatus {
    return this.setPaused(!this.paused);
  }

  /** Ends the running show; a failed stop is reported and the page returns to idle all the same. */
  async stop(): Promise<void> {
    if (!this.session) return;
    this.session = null;
    this.mode = null;
    this.paused = false;
    this.publisher?.dispose();
    this.publisher = null;
    if (this.statsTimer) clearInterval(this.statsTimer);
    this.statsTimer = null;
    try {
      await invoke('stop_show');
    } catch (error) {
      showMessage(errorText(error));
    }
    this.pointerTools.setMode('off');
    this.overlay.clear();
    const recorded = this.archive.finish();
    this.dialog.showIdle();
    if (recorded) this.dialog.showArchive();
    else this.dialog.close();
  }

  refreshLanguage(): void {
    this.dialog.refreshLanguage();
    this.archive.refreshLanguage();
  }

  private async pollStats(): Promise<void> {
    if (!this.session?.invitation) return;
    try {
      const stats = await invoke<{ viewerCount: number } | null>('show_stats');
      if (stats && this.session?.invitation) {
        this.dialog.setStatus('present.lanStatus', { viewers: stats.viewerCount });
      }
    } catch {
      // A missed count is not worth a message; the next poll tries again.
    }
  }

  private async reply(input: HTMLInputElement): Promise<void> {
    const text = input.value.trim();
    if (!text) return;
    input.value = '';
    if (this.mode !== 'lan' || !this.session) return;
    try {
      await invoke('post_host_comment', { text, danmaku: true });
    } catch (error) {
      showMessage(errorText(error));
    }
  }

  private wireDialog(): void {
    const on = (id: string, handler: () => void) => document.getElementById(id)?.addEventListener('click', handler);
    on('show-start', () => void this.start());
    on('show-stop', () => void this.stop());
    on('show-pause', () => this.toggle());
    on('show-close', () => {
      this.dialog.hideArchive();
      this.dialog.close();
    });
    const form = document.getElementById('show-reply') as HTMLFormElement;
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      void this.reply(form.querySelector('input') as HTMLInputElement);
    });
    const overlayToggle = document.getElementById('show-overlay-toggle') as HTMLInputElement;
    overlayToggle.addEventListener('change', () => this.overlay.setEnabled(overlayToggle.checked));
    const list = document.getElementById('show-comment-list') as HTMLElement;
    this.overlay.onHistory((history) => {
      list.replaceChildren(
        ...history.map((comment) => {
          const row = document.createElement('li');
          const author = document.createElement('b');
          author.textContent = `${comment.author}:`;
          row.append(author, ' ', comment.text);
          return row;
        }),
      );
      list.scrollTop = list.scrollHeight;
    });
    this.closeOnOutsidePress();
  }

  /** A press outside the dialog and its button closes it; on the canvas that press does not draw. */
  private closeOnOutsidePress(): void {
    let swallow = false;
    const press = (event: Event) => {
      const target = event.target as Node;
      if (event.type === 'mousedown') {
        if (swallow) {
          event.stopPropagation();
          event.preventDefault();
        }
        swallow = false;
        return;
      }
      swallow = false;
      if (!this.dialog.isOpen) return;
      if (this.dialog.dialog.contains(target) || this.dialog.openButton.contains(target)) return;
      this.dialog.close();
      if (document.getElementById('paper')?.contains(target)) {
        swallow = true;
        event.stopPropagation();
        event.preventDefault();
      }
    };
    window.addEventListener('pointerdown', press, true);
    window.addEventListener('mousedown', press, true);
  }
}
