// Browser side of the replay benchmark (bench/recording/replay.bench.mjs): a show's worth of JPEG
// frames drawn like a growing sketch, the recorder's thinning over a long show, and the replay page
// built from the frames.
import { FRAME_LIMIT } from '../../src/export/frame';
import { type Frame, type Recording, ShowRecorder } from '../../src/recording/recorder';
import { replayPage } from '../../src/recording/replay-page';

let frames: Frame[] = [];

/** `count` distinct frames of 1280 × 720: grid paper with one more stroke on each. */
function makeFrames(count: number): number {
  const canvas = document.createElement('canvas');
  [canvas.width, canvas.height] = [FRAME_LIMIT.width, FRAME_LIMIT.height];
  const ctx = canvas.getContext('2d')!;
  ctx.fillStyle = '#fbfaf7';
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  ctx.strokeStyle = '#e4e2dc';
  for (let x = 0; x < canvas.width; x += 24) ctx.strokeRect(x, 0, 0, canvas.height);
  for (let y = 0; y < canvas.height; y += 24) ctx.strokeRect(0, y, canvas.width, 0);
  ctx.lineWidth = 4;
  ctx.lineCap = 'round';
  frames = [];
  for (let i = 0; i < count; i += 1) {
    ctx.strokeStyle = `hsl(${(i * 37) % 360} 60% 35%)`;
    ctx.beginPath();
    const [x, y] = [(i * 97) % 1180 + 50, (i * 53) % 620 + 50];
    ctx.moveTo(x, y);
    ctx.quadraticCurveTo(x + 40, y - 30, x + 90, y + 10);
    ctx.stroke();
    frames.push({ t: i * 400, jpeg: canvas.toDataURL('image/jpeg', 0.78).slice('data:image/jpeg;base64,'.length) });
  }
  return frames.reduce((sum, f) => sum + f.jpeg.length, 0);
}

/** A long show captured every 400 ms: what the recorder keeps against what it was given. */
function thinning(captures: number): { kept: number; keptBytes: number; givenBytes: number } {
  let now = 0;
  const recorder = new ShowRecorder(() => now);
  recorder.start('Bench', 'lan');
  let givenBytes = 0;
  for (let i = 0; i < captures; i += 1) {
    now = i * 400;
    const frame = frames[i % frames.length]!;
    // A distinct picture each time, as a show that keeps changing gives.
    const jpeg = `${frame.jpeg}${i}`;
    givenBytes += jpeg.length;
    recorder.recordFrame(jpeg);
  }
  const recording = recorder.finish()!;
  return { kept: recording.frames.length, keptBytes: recording.frames.reduce((s, f) => s + f.jpeg.length, 0), givenBytes };
}

async function build(): Promise<{ ms: number; html: string }> {
  const comments = Array.from({ length: 60 }, (_, i) => ({ t: i * 3000, author: `Viewer ${i}`, text: `Comment ${i}`, danmaku: true, fromHost: i % 7 === 0 }));
  const recording: Recording = { title: 'Bench', mode: 'lan', startedAt: 0, durationMs: frames.length * 400, frames, comments };
  const start = performance.now();
  const html = await replayPage(recording, { includeComments: true, startedText: 'now' });
  return { ms: performance.now() - start, html };
}

Object.assign(window, { harness: { makeFrames, thinning, build } });
