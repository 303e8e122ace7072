// Browser side of the paper benchmark (bench/tools/paper.bench.mjs): repainting the on-screen
// paper of a full-HD canvas area, as every pan or zoom frame does.
import { PICKER_PAPERS, PATTERN_PAPERS } from '../../src/palette/papers';
import { paintBackground } from '../../src/palette/paint';

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

function repaint(paper: string, zoom: number, frames: number): number {
  const canvas = document.createElement('canvas');
  canvas.width = 1920;
  canvas.height = 1080;
  const ctx = canvas.getContext('2d')!;
  const times: number[] = [];
  for (let i = 0; i < frames; i++) {
    const start = performance.now();
    paintBackground(ctx, { paper, appearance: 'light' }, canvas.width, canvas.height, -i * 3, -i * 2, zoom, true);
    ctx.getImageData(0, 0, 1, 1); // wait for the painting itself, not only its recording
    times.push(performance.now() - start);
  }
  return median(times);
}

Object.assign(window, { harness: { repaint, papers: () => [...PICKER_PAPERS, ...PATTERN_PAPERS] } });
