// The local-network viewer: long-polls "/scene" for packets, shows the viewer count, flies the
// comments across the page and posts the viewer's own.
import { flyComment, type ViewerComment } from '../scene/comment-overlay';
import type { AudiencePacket } from '../scene/packet';
import type { AudienceReceiver } from './receiver';

const ENDED = '邀请无效或演示已结束';
const RETRYING = '连接中断，正在重试…';
const REQUEST_TIMEOUT_MS = 30_000;
const [FIRST_BACKOFF_MS, MAX_BACKOFF_MS] = [250, 3000];
const LANES = 6;
const FLIGHT_MS = 7000;

export interface ViewerElements {
  badge: HTMLElement;
  danmaku: HTMLElement;
  bar: HTMLFormElement;
  name: HTMLInputElement;
  text: HTMLInputElement;
  message: HTMLElement;
}

export class LanViewer {
  private readonly receiver: AudienceReceiver;
  since = 0;
  private commentSeq = 0;
  private lastCommentId = 0;
  private request: AbortController | null = null;
  private abortedForFull = false;
  connected = false;
  firstSceneShown = false;
  private lane = 0;
  private fetching = false;
  private posting = false;
  private stopped = false;

  constructor(
    private readonly token: string,
    private readonly viewerId: string,
    private readonly el: ViewerElements,
    /** Builds the receiver, given how it asks for a full scene and reports a shown scene. */
    mount: (requestFull: () => void, sceneShown: () => void) => AudienceReceiver,
  ) {
    this.receiver = mount(() => this.requestFull(), () => (this.firstSceneShown = true));
    el.bar.addEventListener('submit', (event) => {
      event.preventDefault();
      void this.send();
    });
  }

  /** The receiver lost track: start again from the full scene. */
  private requestFull(): void {
    this.since = 0;
    this.abortedForFull = true;
    this.request?.abort();
  }

  private headers(): HeadersInit {
    return { Authorization: `Bearer ${this.token}`, 'X-Viewer-Id': this.viewerId };
  }

  private say(text: string | null): void {
    this.el.message.hidden = text === null;
    if (text !== null) this.el.message.textContent = text;
  }

  async run(): Promise<void> {
    if (!this.token) return this.say(ENDED);
    let backoff = FIRST_BACKOFF_MS;
    while (!this.stopped) {
      try {
        await this.poll();
        if (this.stopped) return;
        this.connected = true;
        backoff = FIRST_BACKOFF_MS;
        if (this.firstSceneShown) this.say(null);
      } catch (error) {
        if (this.stopped) return;
        if (this.abortedForFull) {
          this.abortedForFull = false;
          continue;
        }
        this.connected = false;
        this.say(RETRYING);
        await new Promise((r) => setTimeout(r, backoff));
        backoff = Math.min(MAX_BACKOFF_MS, backoff * 2);
      }
    }
  }

  private async poll(): Promise<void> {
    const request = new AbortController();
    this.request = request;
    this.abortedForFull = false;
    const timer = setTimeout(() => request.abort(), REQUEST_TIMEOUT_MS);
    try {
      const response = await fetch(`/scene?since=${this.since}&commentSeq=${this.commentSeq}`, {
        headers: this.headers(),
        cache: 'no-store',
        signal: request.signal,
      });
      if (response.status === 403) return this.end();
      if (response.status !== 200 && response.status !== 204) throw new Error(`HTTP ${response.status}`);
      this.readHeaders(response.headers);
      if (response.status === 200) {
        const packets = (await response.json()) as AudiencePacket[];
        if (!Array.isArray(packets)) throw new Error('Invalid scene');
        for (const packet of packets) {
          if (request.signal.aborted) throw new Error('Aborted');
          if (this.since === 0 && !packet.reset) throw new Error('Missing initial scene');
          this.receiver.receive(packet);
          if (!request.signal.aborted) this.since = packet.revision;
        }
        await this.receiver.settled();
      }
    } finally {
      clearTimeout(timer);
      if (this.request === request) this.request = null;
    }
  }

  private end(): void {
    this.stopped = true;
    this.connected = false;
    this.el.bar.hidden = true;
    this.el.badge.hidden = true;
    this.say(ENDED);
  }

  private readHeaders(headers: Headers): void {
    const count = headers.get('X-Viewer-Count');
    if (count !== null) {
      this.el.badge.textContent = `${count} 人在线观看`;
      this.el.badge.hidden = false;
    }
    this.el.bar.hidden = headers.get('X-Comments-Enabled') !== '1';
    const seq = Number(headers.get('X-Comment-Seq'));
    if (Number.isSafeInteger(seq) && seq >= 0) this.commentSeq = seq;
    if (this.commentSeq > this.lastCommentId) void this.fetchComments();
  }

  private async fetchComments(): Promise<void> {
    if (this.fetching || this.el.bar.hidden) return;
    this.fetching = true;
    try {
      const response = await fetch(`/comments?since=${this.lastCommentId}`, { headers: this.headers(), cache: 'no-store' });
      if (!response.ok) return;
      const { comments } = (await response.json()) as { comments: ViewerComment[] };
      for (const comment of comments) {
        if (!(Number(comment.id) > this.lastCommentId)) continue;
        this.lastCommentId = Number(comment.id);
        if (!comment.danmaku) continue;
        flyComment(this.el.danmaku, comment, (this.lane % LANES) * 34 + 6, FLIGHT_MS);
        this.lane += 1;
      }
    } catch {
      // Comments are a side channel: a failed fetch is tried again with the next scene answer.
    } finally {
      this.fetching = false;
    }
  }

  private async send(): Promise<void> {
    if (this.posting) return;
    const text = this.el.text.value.trim();
    if (!text) return;
    this.posting = true;
    try {
      const response = await fetch('/comment', {
        method: 'POST',
        headers: { ...this.headers(), 'Content-Type': 'application/json' },
        cache: 'no-store',
        body: JSON.stringify({ text, author: this.el.name.value.trim() || '观众', danmaku: true }),
      });
      if (!response.ok) return;
      if (this.el.text.value.trim() === text) this.el.text.value = '';
      await this.fetchComments();
    } catch {
      // Posting stays silent; the text is kept so the viewer can send it again.
    } finally {
      this.posting = false;
    }
  }
}
