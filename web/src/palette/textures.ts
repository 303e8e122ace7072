// Texture tiles of the textured papers: a seeded 32-bit generator feeds one number per pixel.
import type { Appearance, TexturedPaper } from './papers';

export const TEXTURE_SIZE = 160;

const SEEDS: Readonly<Record<TexturedPaper, number>> = {
  watercolor: 1715004,
  linen: 2899278,
  kraft: 4017759,
  engineering: 5136234,
  blueprint: 6253179,
  slate: 6978444,
};

type Shade = (x: number, y: number, w: number, dark: boolean) => [number, number, number];

const linenStep = (n: number): number => (n % 4 === 0 ? -4 : n % 4 === 2 ? 3 : 0);

const SHADES: Readonly<Record<TexturedPaper, Shade>> = {
  watercolor: (x, y, w, dark) => {
    const m = Math.sin(0.28 * x + 1.4 * w) * Math.cos(0.28 * y + 1.4 * w);
    if (dark) {
      const v = 30 + 3.5 * m + 7 * (w - 0.5);
      return [v, v - 2, v - 4];
    }
    const v = 244 + 5 * m + 9 * (w - 0.5);
    return [v, v - 4, v - 12];
  },
  linen: (x, y, w, dark) => {
    const s = (x + y) % 8 < 4 ? linenStep(x) : linenStep(y);
    if (dark) {
      const v = 33 + 0.8 * s + 6 * (w - 0.5);
      return [v, v - 3, v - 7];
    }
    const v = 238 + s + 8 * (w - 0.5);
    return [v, v - 5, v - 14];
  },
  kraft: (_x, _y, w, dark) => {
    const m = w > 0.965 ? -18 : w < 0.03 ? 10 : 11 * (w - 0.5);
    return dark ? [41 + 0.7 * m, 33 + 0.55 * m, 25 + 0.45 * m] : [228 + m, 213 + 0.92 * m, 190 + 0.85 * m];
  },
  engineering: (_x, _y, w, dark) => {
    const m = 6 * (w - 0.5);
    return dark ? [20 + 0.6 * m, 30 + 0.8 * m, 26 + 0.7 * m] : [244 + m, 239 + m, 224 + m];
  },
  blueprint: (_x, _y, w, dark) => {
    const m = 9 * (w - 0.5);
    return dark ? [12 + 0.5 * m, 32 + 0.8 * m, 54 + m] : [19 + 0.5 * m, 49 + 0.8 * m, 79 + m];
  },
  slate: (_x, _y, w, dark) => {
    const m = w > 0.98 ? 12 : 8 * (w - 0.5);
    return dark ? [19 + m, 22 + m, 25 + m] : [28 + m, 32 + m, 35 + m];
  },
};

/** RGBA pixels of a paper's 160 × 160 texture tile, rows top to bottom. */
export function textureTile(paper: TexturedPaper, appearance: Appearance): Uint8ClampedArray<ArrayBuffer> {
  const pixels = new Uint8ClampedArray(TEXTURE_SIZE * TEXTURE_SIZE * 4);
  const shade = SHADES[paper];
  const dark = appearance === 'dark';
  let h = SEEDS[paper];
  let i = 0;
  for (let y = 0; y < TEXTURE_SIZE; y++) {
    for (let x = 0; x < TEXTURE_SIZE; x++) {
      h = (Math.imul(h ^ (h >>> 15), h | 1) + 1831565813) >>> 0;
      const [r, g, b] = shade(x, y, h / 4294967296, dark);
      // Uint8ClampedArray clamps to 0..255 and rounds halves to even, so round first.
      pixels[i++] = Math.round(r);
      pixels[i++] = Math.round(g);
      pixels[i++] = Math.round(b);
      pixels[i++] = 255;
    }
  }
  return pixels;
}
