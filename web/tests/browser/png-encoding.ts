// Browser side of tests/browser/png-encoding.test.mjs: stroke rasters encoded as the file keeps them.
import { pngDataUrl } from '../../src/tools/png-encoding';

/** A raster of soft, partly transparent strokes, different for each seed. */
function raster(seed: number): HTMLCanvasElement {
  const canvas = document.createElement('canvas');
  canvas.width = 240 + seed * 10;
  canvas.height = 60;
  const ctx = canvas.getContext('2d')!;
  for (let i = 0; i < 120; i++) {
    ctx.fillStyle = `rgba(${(i * 37 + seed * 50) % 256}, ${(i * 11) % 256}, 120, ${((i * 7 + seed) % 23) / 23})`;
    ctx.beginPath();
    ctx.arc((i * 17 + seed * 5) % canvas.width, (i * 13) % 60, 3 + (i % 9), 0, Math.PI * 2);
    ctx.fill();
  }
  return canvas;
}

const warnings: string[] = [];
const warn = console.warn;
console.warn = (...args: unknown[]) => {
  warnings.push(args.map(String).join(' '));
  warn(...args);
};

/** Encodes several rasters at once: whether each got its own PNG, the one `toDataURL` gives. */
async function encodeSeveral(count: number) {
  const rasters = Array.from({ length: count }, (_, i) => raster(i));
  const urls = await Promise.all(rasters.map((r) => pngDataUrl(r)));
  return { same: urls.map((url, i) => url.startsWith('data:image/png;base64,') && url === rasters[i]!.toDataURL('image/png')), warnings };
}

Object.assign(window, { harness: { encodeSeveral } });
