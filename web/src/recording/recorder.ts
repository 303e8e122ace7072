// The show recorder: pictures of what the audience sees and every comment, each with its time
// since the start. Pictures come at most every 400 ms, repeats are skipped, and beyond 450 the
// older half is thinned, so a long show keeps recent detail in bounded memory.

export interface Frame {
  /** Milliseconds since the start. */
  t: number;
  /** Base64 JPEG without a data-URL prefix. */
  jpeg: string;
}

export interface RecordedComment {
  t: number;
  author: string;
  text: string;
  danmaku: boolean;
  fromHost: boolean;
}

/** A comment as the show receives it; `ts` is its Unix time in milliseconds, when known. */
export interface IncomingComment {
  ts?: number;
  author: string;
  text: string;
  danmaku: boolean;
  fromHost: boolean;
}

export interface Recording {
  title: string;
  mode: string;
  startedAt: number;
  durationMs: number;
  frames: Frame[];
  comments: RecordedComment[];
}

export const FRAME_INTERVAL_MS = 400;
export const MAX_FRAMES = 450;
export const PUBLIC_FRAME_INTERVAL_MS = 900;
export const MIN_DURATION_MS = 1000;
export const DEFAULT_TITLE = 'Quillary 演示';

/** Beyond the limit, every second frame of the older half goes; the recent half stays whole. */
export function thinFrames<T>(frames: T[]): T[] {
  if (frames.length <= MAX_FRAMES) return frames;
  const half = Math.floor(frames.length / 2);
  return [...frames.slice(0, half).filter((_, i) => i % 2 === 0), ...frames.slice(half)];
}

/** A picture, or a maker called only when a frame is due. */
export type Picture = string | null | undefined | (() => string | null | undefined);

export class ShowRecorder {
  active = false;
  title = DEFAULT_TITLE;
  mode = 'local';
  startedAt = 0;
  private lastCaptureAt = 0;
  private lastJpeg = '';
  private frames: Frame[] = [];
  private comments: RecordedComment[] = [];

  constructor(private readonly now: () => number = Date.now) {}

  start(title: string, mode: string): void {
    this.active = true;
    this.title = title.trim() || DEFAULT_TITLE;
    this.mode = mode;
    this.startedAt = this.now();
    this.lastCaptureAt = 0;
    this.lastJpeg = '';
    this.frames = [];
    this.comments = [];
  }

  /** Stores a frame unless throttled, empty or (unless forced) a repeat; true when stored. */
  recordFrame(picture: Picture, force = false): boolean {
    if (!this.active) return false;
    const now = this.now();
    if (!force && now - this.lastCaptureAt < FRAME_INTERVAL_MS) return false;
    let jpeg: string | null | undefined;
    try {
      jpeg = typeof picture === 'function' ? picture() : picture;
    } catch {
      // A failed capture loses one picture, never the show.
      return false;
    }
    if (!jpeg || (!force && jpeg === this.lastJpeg)) return false;
    this.frames.push({ t: Math.max(0, now - this.startedAt), jpeg });
    this.lastCaptureAt = now;
    this.lastJpeg = jpeg;
    this.frames = thinFrames(this.frames);
    return true;
  }

  recordComment(comment: IncomingComment): void {
    if (!this.active) return;
    const at = typeof comment.ts === 'number' && comment.ts > 0 ? comment.ts : this.now();
    const { author, text, danmaku, fromHost } = comment;
    this.comments.push({ t: Math.max(0, at - this.startedAt), author, text, danmaku: !!danmaku, fromHost: !!fromHost });
  }

  /** Ends the recording; null when it holds neither frames nor comments. */
  finish(): Recording | null {
    if (!this.active) return null;
    this.active = false;
    // Comments from other clocks (a relay) may arrive out of order; the replay reads them by time.
    const comments = [...this.comments].sort((a, b) => a.t - b.t);
    const { frames } = this;
    this.frames = [];
    this.comments = [];
    this.lastJpeg = '';
    if (!frames.length && !comments.length) return null;
    const durationMs = Math.max(MIN_DURATION_MS, this.now() - this.startedAt, frames.at(-1)?.t ?? 0, comments.at(-1)?.t ?? 0);
    return { title: this.title, mode: this.mode, startedAt: this.startedAt, durationMs, frames, comments };
  }
}
