// The viewer of a public show: joins the room named by its link, proves it holds the link's
// secret, checks the presenter's answer, then opens, decodes and draws every frame. Comments fly
// across the page; pause, free view and the end of the show are shown as the presenter sets them.
import type { AudienceReceiver } from '../audience/receiver';
import { flyComment } from '../scene/comment-overlay';
import { FrameAssembler, readFrame } from './frame-reader';
import { SceneTrack } from './scene-track';
import type { LiveTextKey } from './texts';
import { ViewerKeys } from './viewer-keys';

const [FIRST_BACKOFF_MS, MAX_BACKOFF_MS] = [500, 8000];
const REFRESH_RETRY_MS = 2500;
const LANES = 6;
const FLIGHT_MS = 7000;
const NAME_CHARACTERS = 20;
const COMMENT_CHARACTERS = 120;

/** How the service closes a viewer's socket, and what the page makes of it. */
const CLOSES: Record<number, { say: LiveTextKey; retry: boolean }> = {
  4000: { say: 'ended', retry: false },
  4001: { say: 'rejected', retry: false },
  4002: { say: 'locked', retry: false },
  4004: { say: 'noRoom', retry: false },
  4005: { say: 'full', retry: false },
  4006: { say: 'connecting', retry: true },
};

export interface LiveElements {
  badge: HTMLElement;
  danmaku: HTMLElement;
  bar: HTMLFormElement;
  name: HTMLInputElement;
  text: HTMLInputElement;
  message: HTMLElement;
  paused: HTMLElement;
  preview: HTMLImageElement;
}

export interface LiveSurface {
  receiver: AudienceReceiver;
  /** The presenter allows (or no longer allows) the viewer's own zoom. */
  setFreeView(allowed: boolean): void;
}

type Message = Record<string, unknown>;

export class LiveViewer {
  private ws: WebSocket | null = null;
  private keys: ViewerKeys | null = null;
  private readonly frames = new FrameAssembler();
  private readonly track = new SceneTrack();
  private work: Promise<void> = Promise.resolve();
  private backoff = FIRST_BACKOFF_MS;
  private ended = false;
  private refreshTimer: ReturnType<typeof setInterval> | null = null;
  private lane = 0;
  private shown = false;
  private ownView = false;
  /** Frames that did not open or decode (forged, damaged or out of place); shown to tests in the page's data. */
  refused = 0;
  /** Frames drawn. */
  drawn = 0;

  constructor(
    private readonly socketUrl: string,
    private readonly code: string,
    private readonly secret: string,
    private readonly el: LiveElements,
    private readonly say: (key: LiveTextKey | null, values?: Record<string, string | number>) => void,
    private readonly viewerName: string,
    mount: (requestFull: () => void, sceneShown: () => void) => LiveSurface,
  ) {
    this.surface = mount(() => this.lost(), () => this.firstScene());
    el.bar.addEventListener('submit', (event) => {
      event.preventDefault();
      this.sendComment();
    });
  }

  private readonly surface: LiveSurface;

  start(): void {
    this.say('connecting');
    void this.connect();
  }

  /** The view differs from the presenter's (free view): the presenter's live layer would not line up. */
  setOwnView(differs: boolean): void {
    this.ownView = differs;
    this.el.preview.hidden = differs || !this.el.preview.src;
  }

  private async connect(): Promise<void> {
    if (this.ended) return;
    if (!this.keys) this.keys = await ViewerKeys.create(this.secret);
    const url = new URL(this.socketUrl);
    url.searchParams.set('code', this.code);
    const ws = new WebSocket(url);
    ws.binaryType = 'arraybuffer';
    this.ws = ws;
    this.frames.reset();
    this.track.lose();
    ws.onmessage = (event) => {
      if (this.ws !== ws) return;
      if (typeof event.data === 'string') this.work = this.work.then(() => this.onText(ws, event.data)).catch(() => {});
      else this.work = this.work.then(() => this.onChunk(event.data as ArrayBuffer)).catch(() => {});
    };
    ws.onclose = (event) => {
      if (this.ws !== ws) return;
      this.ws = null;
      this.el.bar.hidden = true;
      this.stopRefreshing();
      const known = CLOSES[event.code];
      if (known && !known.retry) return this.end(known.say);
      this.say(known?.say ?? 'retrying');
      setTimeout(() => void this.connect(), this.backoff);
      this.backoff = Math.min(MAX_BACKOFF_MS, this.backoff * 2);
    };
  }

  private end(key: LiveTextKey): void {
    this.ended = true;
    this.el.bar.hidden = true;
    this.el.badge.hidden = true;
    this.el.paused.hidden = true;
    this.say(key);
  }

  private send(message: Message): void {
    if (this.ws?.readyState === WebSocket.OPEN) this.ws.send(JSON.stringify(message));
  }

  private async onText(ws: WebSocket, data: string): Promise<void> {
    let message: Message;
    try {
      message = JSON.parse(data) as Message;
    } catch {
      return;
    }
    if (typeof message !== 'object' || message === null || !this.keys) return;
    switch (message.type) {
      case 'room': {
        const { roomId, viewerId, hostKey } = message;
        if (typeof roomId !== 'string' || typeof viewerId !== 'string' || typeof hostKey !== 'string') return;
        const join = await this.keys.join({ roomId, viewerId, hostKey });
        if (this.ws === ws) this.send(join);
        this.say('waiting');
        return;
      }
      case 'welcome':
        if (!(await this.keys.welcome(message.keyBox, message.proof).catch(() => false))) {
          // Someone without the link answered in the presenter's name: leave, and say so.
          this.ws = null;
          ws.close();
          return this.end('unverified');
        }
        this.backoff = FIRST_BACKOFF_MS;
        this.el.bar.hidden = false;
        if (!this.shown) this.say('picture');
        this.keepAskingForFull();
        return;
      case 'state':
        return this.takeState(message);
      case 'comment':
        return this.takeComment(message);
    }
  }

  private takeState(message: Message): void {
    if (typeof message.viewers === 'number' && Number.isSafeInteger(message.viewers)) {
      this.el.badge.textContent = this.el.badge.dataset.format?.replace('{n}', String(message.viewers)) ?? String(message.viewers);
      this.el.badge.hidden = false;
    }
    this.el.paused.hidden = message.paused !== true;
    this.surface.setFreeView(message.freeView === true);
  }

  private takeComment(message: Message): void {
    if (typeof message.text !== 'string' || message.danmaku === false) return;
    const text = Array.from(message.text.trim()).slice(0, COMMENT_CHARACTERS).join('');
    if (!text) return;
    const author = typeof message.author === 'string' && message.author.trim() ? Array.from(message.author.trim()).slice(0, 24).join('') : this.viewerName;
    flyComment(this.el.danmaku, { id: '', text, author, danmaku: true, ts: Date.now(), fromHost: message.fromHost === true }, (this.lane % LANES) * 34 + 6, FLIGHT_MS);
    this.lane += 1;
  }

  private async onChunk(chunk: ArrayBuffer): Promise<void> {
    if (!this.keys?.admitted) return;
    let step;
    try {
      const frame = this.frames.add(chunk);
      if (!frame) return;
      const plain = await this.keys.openFrame(frame.sequence, frame.sealed);
      this.frames.opened(frame.sequence);
      step = this.track.apply(await readFrame(plain), frame.sequence);
    } catch (error) {
      this.refused += 1;
      document.body.dataset.refused = String(this.refused);
      console.warn('Frame refused:', error);
      if (this.track.awaitingFull) this.keepAskingForFull();
      return;
    }
    if (!step) return;
    this.drawn += 1;
    document.body.dataset.drawn = String(this.drawn);
    this.stopRefreshing();
    this.surface.receiver.receive(step.packet);
    if (step.preview) this.el.preview.src = step.preview;
    else this.el.preview.removeAttribute('src');
    this.el.preview.hidden = this.ownView || !step.preview;
  }

  /** The receiver lost track of the scene. */
  private lost(): void {
    this.track.lose();
    this.keepAskingForFull();
  }

  /** Asks for a full scene now and again until one arrives (the service passes one request a second per room). */
  private keepAskingForFull(): void {
    if (this.refreshTimer) return;
    this.send({ type: 'refresh' });
    this.refreshTimer = setInterval(() => (this.track.awaitingFull ? this.send({ type: 'refresh' }) : this.stopRefreshing()), REFRESH_RETRY_MS);
  }

  private stopRefreshing(): void {
    if (this.refreshTimer) clearInterval(this.refreshTimer);
    this.refreshTimer = null;
  }

  private firstScene(): void {
    this.shown = true;
    this.say(null);
  }

  private sendComment(): void {
    const text = Array.from(this.el.text.value.trim()).slice(0, COMMENT_CHARACTERS).join('');
    if (!text) return;
    const author = Array.from(this.el.name.value.trim()).slice(0, NAME_CHARACTERS).join('');
    this.send({ type: 'comment', text, ...(author ? { author } : {}), danmaku: true });
    this.el.text.value = '';
  }
}
