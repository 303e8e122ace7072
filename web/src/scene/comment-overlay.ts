// The flying comments on the presenter's own screen, and the history the comment panel lists.
export interface ViewerComment {
  id: number | string;
  text: string;
  author: string;
  danmaku: boolean;
  ts: number;
  fromHost: boolean;
}

const HISTORY = 50;
const LANES = 5;
const FLIGHT_MS = 7500;

/** Adds one flying pill to a stage; it crosses from the right edge and removes itself. */
export function flyComment(stage: HTMLElement, comment: ViewerComment, top: number, durationMs: number): HTMLElement {
  const pill = document.createElement('div');
  pill.className = comment.fromHost ? 'danmaku host' : 'danmaku';
  const author = document.createElement('b');
  author.textContent = `${comment.author}: `;
  pill.append(author, comment.text);
  pill.style.top = `${top}px`;
  stage.append(pill);
  const distance = stage.clientWidth + pill.offsetWidth;
  const flight = pill.animate([{ transform: 'translateX(0)' }, { transform: `translateX(${-distance}px)` }], {
    duration: durationMs,
    easing: 'linear',
  });
  flight.onfinish = flight.oncancel = () => pill.remove();
  return pill;
}

export class CommentOverlay {
  readonly stage = document.createElement('div');
  history: ViewerComment[] = [];
  private enabled = true;
  private lane = 0;
  private readonly listeners = new Set<(history: readonly ViewerComment[]) => void>();

  constructor(parent: HTMLElement = document.body) {
    this.stage.className = 'comment-overlay';
    parent.append(this.stage);
  }

  get isEnabled(): boolean {
    return this.enabled;
  }

  setEnabled(on: boolean): void {
    this.enabled = on;
    this.stage.hidden = !on;
  }

  push(comment: ViewerComment): void {
    this.history = [...this.history.slice(-(HISTORY - 1)), comment];
    this.notify();
    if (!this.enabled || !comment.danmaku) return;
    flyComment(this.stage, comment, (this.lane % LANES) * 34 + 60, FLIGHT_MS);
    this.lane += 1;
  }

  clear(): void {
    this.history = [];
    this.stage.replaceChildren();
    this.notify();
  }

  onHistory(listener: (history: readonly ViewerComment[]) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private notify(): void {
    for (const listener of this.listeners) listener(this.history);
  }
}
