// Comments that arrive from the relay, made safe to show and record: bounded texts, a bounded
// rate, "from the host" only for the echo of what this host sent, and the service's clock never
// trusted beyond a few seconds.
import type { ViewerComment } from '../scene/comment-overlay';

const TEXT_CHARACTERS = 120;
const AUTHOR_CHARACTERS = 24;
/** Comments shown per second, and at once. */
const RATE = 5;
const BURST = 20;
/** How far back a comment's time may lie; later or older times become now. */
const PAST_MS = 10_000;
const ECHOES = 20;

const clip = (value: string, characters: number) => Array.from(value.trim()).slice(0, characters).join('');

export class CommentGate {
  private tokens = BURST;
  private last = 0;
  /** Texts this host sent and whose echo has not come back yet, oldest first. */
  private echoes: string[] = [];

  reset(): void {
    [this.tokens, this.last, this.echoes] = [BURST, 0, []];
  }

  /** The host's own comment as it is sent: at most 120 characters, trimmed. */
  clip(text: string): string {
    return clip(text, TEXT_CHARACTERS);
  }

  sent(text: string, author: string): void {
    this.echoes.push(`${author}\n${text}`);
    if (this.echoes.length > ECHOES) this.echoes.shift();
  }

  /** A received comment message as a comment to show, or null when it is empty or over the rate. */
  take(message: Record<string, unknown>, now: number, viewerName: string): ViewerComment | null {
    if (typeof message.text !== 'string') return null;
    const text = clip(message.text, TEXT_CHARACTERS);
    if (!text) return null;
    this.tokens = Math.min(BURST, this.tokens + ((now - this.last) / 1000) * RATE);
    this.last = now;
    if (this.tokens < 1) return null;
    this.tokens -= 1;
    const author = (typeof message.author === 'string' && clip(message.author, AUTHOR_CHARACTERS)) || viewerName;
    let fromHost = false;
    if (message.fromHost === true) {
      const echo = this.echoes.indexOf(`${author}\n${text}`);
      if (echo >= 0) {
        this.echoes.splice(echo, 1);
        fromHost = true;
      }
    }
    const ts = typeof message.ts === 'number' && message.ts <= now && message.ts >= now - PAST_MS ? message.ts : now;
    const id = typeof message.id === 'string' || typeof message.id === 'number' ? String(message.id).slice(0, 64) : String(now);
    return { id, text, author, danmaku: message.danmaku !== false, ts, fromHost };
  }
}
