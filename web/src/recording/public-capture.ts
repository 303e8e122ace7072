// A public show publishes no scene packets to follow, so its pictures are taken on a clock: one at
// once, then every 900 ms while the show is not paused and something changed since the last look.
import { PUBLIC_FRAME_INTERVAL_MS } from './recorder';

export interface CapturedShow {
  readonly paused: boolean;
  /** Whether anything the audience sees changed since the last call; the call clears the mark. */
  takeChanged(): boolean;
}

/** Starts capturing; the result stops it. `capture(force)` takes a picture (forced: even a repeat). */
export function startPublicCapture(capture: (force: boolean) => void, show: CapturedShow): () => void {
  capture(true);
  const timer = setInterval(() => {
    if (!show.paused && show.takeChanged()) capture(false);
  }, PUBLIC_FRAME_INTERVAL_MS);
  return () => clearInterval(timer);
}
