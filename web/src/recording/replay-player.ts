// The script of the replay page. It runs inside the exported file, so it must stand alone: the
// page builder inlines this function's source, and nothing outside its body is in scope there.
import type { Recording } from './recorder';

export type ReplayData = Pick<Recording, 'title' | 'durationMs' | 'frames' | 'comments'>;

export function replayPlayer(data: ReplayData): void {
  const FLIGHT_MS = 7000;
  const LANES = 6;
  const SPEEDS = [1, 1.5, 2];
  const byId = <T extends HTMLElement>(id: string) => document.getElementById(id) as T;
  const picture = byId<HTMLImageElement>('frame');
  const seek = byId<HTMLInputElement>('seek');
  const clock = byId<HTMLElement>('clock');
  const play = byId<HTMLButtonElement>('play');
  const speedButton = byId<HTMLButtonElement>('speed');
  const toggle = document.getElementById('danmaku');
  const layer = byId<HTMLElement>('flying');
  const { frames, comments, durationMs } = data;

  let position = 0;
  let frameIndex = -1;
  let commentIndex = -1;
  let playing = false;
  let speed = 1;
  let flying = true;
  let lane = 0;
  let lastTick = 0;

  const two = (n: number) => String(n).padStart(2, '0');
  const mmss = (ms: number) => {
    const s = Math.max(0, Math.floor(ms / 1000)) || 0;
    return `${two(Math.floor(s / 60))}:${two(s % 60)}`;
  };
  /** Index of the last item with t ≤ p, or −1. */
  const lastAt = (items: readonly { t: number }[], p: number) => {
    let [low, high] = [0, items.length - 1];
    let found = -1;
    while (low <= high) {
      const mid = (low + high) >> 1;
      if ((items[mid] as { t: number }).t <= p) [found, low] = [mid, mid + 1];
      else high = mid - 1;
    }
    return found;
  };

  // The side panel, written as text: comments are the viewers' words, never markup.
  const list = document.getElementById('comments');
  const entries = list
    ? comments.map((comment) => {
        const entry = document.createElement('li');
        const button = document.createElement('button');
        const meta = document.createElement('small');
        const text = document.createElement('span');
        meta.textContent = `${mmss(comment.t)} · ${comment.author}`;
        text.textContent = comment.text;
        button.append(meta, text);
        entry.append(button);
        list.append(entry);
        return entry;
      })
    : [];

  const clearFlying = () => layer.replaceChildren();

  const fly = (comment: ReplayData['comments'][number]) => {
    if (!flying || !comment.danmaku) return;
    const pill = document.createElement('div');
    pill.className = comment.fromHost ? 'pill host' : 'pill';
    pill.textContent = `${comment.author}: ${comment.text}`;
    pill.style.top = `${(lane % LANES) * 34 + 8}px`;
    lane += 1;
    layer.append(pill);
    const flight = pill.animate(
      [{ transform: 'translateX(0)' }, { transform: `translateX(${-(layer.clientWidth + pill.offsetWidth)}px)` }],
      { duration: FLIGHT_MS, easing: 'linear' },
    );
    flight.onfinish = () => pill.remove();
  };

  picture.hidden = !frames.length;

  const render = (at: number, emit: boolean) => {
    position = Math.min(Math.max(at, 0), durationMs);
    seek.value = String(position);
    clock.textContent = mmss(position);
    const shown = Math.max(0, lastAt(frames, position));
    if (frames[shown] && shown !== frameIndex) {
      frameIndex = shown;
      picture.src = `data:image/jpeg;base64,${frames[shown].jpeg}`;
    }
    const current = lastAt(comments, position);
    if (emit) for (let i = commentIndex + 1; i <= current; i += 1) fly(comments[i] as ReplayData['comments'][number]);
    if (current !== commentIndex) {
      entries[commentIndex]?.classList.remove('current');
      entries[current]?.classList.add('current');
      entries[current]?.scrollIntoView({ block: 'nearest' });
    }
    commentIndex = current;
  };

  const setPlaying = (on: boolean, label = on ? '暂停' : '播放') => {
    playing = on;
    play.textContent = label;
  };

  const tick = (now: number) => {
    if (!playing) return;
    const next = position + (now - lastTick) * speed;
    lastTick = now;
    if (next >= durationMs) {
      render(durationMs, true);
      setPlaying(false, '重播');
      return;
    }
    render(next, true);
    requestAnimationFrame(tick);
  };

  play.addEventListener('click', () => {
    if (playing) return setPlaying(false);
    if (position >= durationMs) {
      clearFlying();
      render(0, false);
    }
    setPlaying(true);
    lastTick = performance.now();
    requestAnimationFrame(tick);
  });
  seek.addEventListener('input', () => {
    clearFlying();
    render(Number(seek.value), false);
  });
  speedButton.addEventListener('click', () => {
    speed = SPEEDS[(SPEEDS.indexOf(speed) + 1) % SPEEDS.length] as number;
    speedButton.textContent = `${speed}x`;
  });
  toggle?.addEventListener('click', () => {
    flying = !flying;
    toggle.textContent = `弹幕: ${flying ? '开' : '关'}`;
    if (!flying) clearFlying();
  });
  entries.forEach((entry, i) =>
    entry.firstElementChild?.addEventListener('click', () => {
      const comment = comments[i] as ReplayData['comments'][number];
      clearFlying();
      render(comment.t, false);
      fly(comment);
    }),
  );
  render(0, false);
}
