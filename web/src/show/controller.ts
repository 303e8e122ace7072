// The editor's show controller: starts, pauses and stops shows, keeps the dialog and the open
// button in step, publishes the scene while a show runs (through the relay client for a public
// one), polls the viewer count of a LAN show and shows the viewers' comments.
import type { Canvas } from 'fabric';
import { t } from '../ui/i18n';
import { errorText, showMessage } from '../ui/messages';
import { invoke, listen } from '../native';
import type { PointerTools } from '../presenter/pointer-tools';
import type { ShowArchive } from '../recording/archive';
import { startPublicCapture } from '../recording/public-capture';
import { CanvasScene } from '../relay/canvas-scene';
import { RelayClient, type RelayState } from '../relay/client';
import { CommentOverlay, type ViewerComment } from '../scene/comment-overlay';
import { Publisher } from './publisher';
import type { SceneSource } from '../scene/scene-builder';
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
/** The room size asked of the relay service. */
const PUBLIC_ROOM_SIZE = 80;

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
  /** The public show's room; its base URL arrives from the native side ("" when none is configured). */
  private readonly relay: RelayClient;
  private relayBase = '';
  /** The recorder's clock of a public show, and whether the canvas changed since it last looked. */
  private stopPublicCapture: (() => void) | null = null;
  private publicChanged = false;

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
    this.relay = this.publicRoom(canvas);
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

  /** A native session or a public room is running. */
  private get live(): boolean {
    return this.session !== null || this.mode === 'public';
  }

  getStatus(): ShowStatus {
    const invitation = this.mode === 'public' ? this.relay.getState().invitation : (this.session?.invitation ?? null);
    return { active: this.live, paused: this.paused, mode: this.mode, invitation };
  }

  /** Toggles the dialog. */
  async open(): Promise<void> {
    if (this.dialog.isOpen) return this.dialog.close();
    if (!this.live) {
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

  /** Starts a show from the page's controls: a failure to start is shown to the user. */
  async startWithOptions(mode: ShowMode, display?: number | null): Promise<ShowStatus> {
    try {
      return await this.launch(mode, display);
    } catch (error) {
      showMessage(errorText(error));
      return this.getStatus();
    }
  }

  /** Starts a show unless one runs; a failure to start (an address in use, no such display) is thrown. */
  async launch(mode: ShowMode, display?: number | null): Promise<ShowStatus> {
    if (this.live || this.starting) return this.getStatus();
    if (mode === 'public') return this.startPublic();
    this.starting = true;
    let started: Started;
    try {
      started = await invoke<Started>('start_show', { network: mode === 'lan', screen: mode === 'screen' ? (display ?? 0) : null });
    } catch (error) {
      throw new Error(errorText(error));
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
    if (!this.live) return this.getStatus();
    if (flag !== this.paused) this.pauseRevision += 1;
    if (!flag) this.publisher?.resumed();
    this.paused = flag;
    this.markAudienceChanged();
    if (this.mode === 'public') this.relay.setPaused(flag);
    this.dialog.setPauseLabel(flag);
    const running = this.mode === 'public' ? 'present.publicActive' : 'present.active';
    this.dialog.setOpenButton(flag ? 'present.paused' : running, flag ? 'paused' : 'live');
    return this.getStatus();
  }

  toggle(): ShowStatus {
    return this.setPaused(!this.paused);
  }

  /** Ends the running show; a failed stop is reported and the page returns to idle all the same. */
  async stop(): Promise<void> {
    // A public room still being opened is cancelled: its start then fails and the show never runs.
    if (!this.live && this.starting) this.relay.stop();
    if (!this.live) return;
    const wasPublic = this.mode === 'public';
    this.session = null;
    this.mode = null;
    this.paused = false;
    this.publisher?.dispose();
    this.publisher = null;
    if (this.statsTimer) clearInterval(this.statsTimer);
    this.statsTimer = null;
    this.stopPublicCapture?.();
    this.stopPublicCapture = null;
    if (wasPublic) this.relay.stop();
    else {
      try {
        await invoke('stop_show');
      } catch (error) {
        showMessage(errorText(error));
      }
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

  /** The relay client of public shows, fed from the canvas; the build's relay URL is asked for once. */
  private publicRoom(canvas: Canvas): RelayClient {
    const changed = () => {
      this.publicChanged = true;
      this.relay.notifyChanged();
    };
    canvas.on('after:render', changed);
    canvas.on('mouse:move', ({ e }) => {
      if (('buttons' in e && e.buttons) || ('touches' in e && e.touches.length)) changed();
    });
    window.addEventListener('sketchloom:background', changed);
    invoke<string>('relay_url').then(
      (base) => {
        this.relayBase = base;
        this.dialog.setRelayAvailable(base !== '');
      },
      () => {},
    );
    const scene = new CanvasScene(canvas, () => this.source.view());
    const controller = this;
    return new RelayClient({
      get base() {
        return controller.relayBase;
      },
      readScene: () => scene.read(),
      text: (key, values) => t(key, values),
      stateChanged: (state) => this.showRoom(state),
      commentReceived: (comment) => {
        this.overlay.push(comment);
        this.archive.comment(comment);
      },
      fatal: (message) => {
        showMessage(message);
        void this.stop();
      },
    });
  }

  private async startPublic(): Promise<ShowStatus> {
    if (!this.relayBase) {
      showMessage(t('present.relayMissing'));
      return this.getStatus();
    }
    this.starting = true;
    try {
      await this.relay.start(PUBLIC_ROOM_SIZE);
    } catch (error) {
      showMessage(errorText(error));
      return this.getStatus();
    } finally {
      this.starting = false;
    }
    this.mode = 'public';
    this.paused = false;
    this.overlay.clear();
    this.archive.started(`Quillary · ${t('present.public')}`, 'public');
    const controller = this;
    this.stopPublicCapture = startPublicCapture((force) => this.archive.published(force), {
      get paused() {
        return controller.paused;
      },
      takeChanged: () => {
        const changed = this.publicChanged;
        this.publicChanged = false;
        return changed;
      },
    });
    this.dialog.setOpenButton('present.publicActive', 'live');
    this.dialog.showLive(true, true);
    this.dialog.setPauseLabel(false);
    const state = this.relay.getState();
    this.showRoom(state);
    await this.dialog.showInvitation(state.invitation).catch(() => {});
    return this.getStatus();
  }

  private showRoom(state: RelayState): void {
    if (this.mode !== 'public') return;
    this.dialog.setStatus('present.roomStatus', { viewers: state.viewers, max: state.maxViewers, code: state.code });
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
    if (this.mode === 'public') return this.relay.sendComment(text, true);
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
    this.dialog.freeView.addEventListener('change', () => this.relay.setFreeView(this.dialog.freeView.checked));
    this.dialog.lockRoom.addEventListener('change', () => this.relay.setLocked(this.dialog.lockRoom.checked));
    const overlayToggle = document.getElementById('show-overlay-toggle') as HTMLInputElement;
    overlayToggle.addEventListener('change', () => this.overlay.setEnabled(overlayToggle.checked));
    this.overlay.onHistory((history) => this.dialog.showComments(history));
    this.dialog.closeOnOutsidePress();
  }
}
