// The three pattern papers: a tile of base colour with rectangular marks, in tile units.
import type { Appearance, PatternPaper } from './papers';

/** Raster pixels per tile unit of a pattern tile. */
export const PATTERN_TILE_SCALE = 4;
export const PATTERN_TILE_WIDTH = 24;

export type Mark = readonly [x: number, y: number, width: number, height: number];

export interface PatternTile {
  height: number;
  colours: Readonly<Record<Appearance, { base: string; line: string }>>;
  marks: readonly Mark[];
}

export const PATTERN_TILES: Readonly<Record<PatternPaper, PatternTile>> = {
  notebook: {
    height: 24,
    colours: { light: { base: '#fffaf0', line: '#c2d3df' }, dark: { base: '#252320', line: '#454a51' } },
    marks: [[0, 23, 24, 1]],
  },
  crosshair: {
    height: 24,
    colours: { light: { base: '#eff7f2', line: '#a6c3b2' }, dark: { base: '#192823', line: '#476054' } },
    marks: [
      [9, 11.5, 6, 1],
      [11.5, 9, 1, 6],
    ],
  },
  manuscript: {
    height: 72,
    colours: { light: { base: '#faf6f0', line: '#c8bbb0' }, dark: { base: '#252124', line: '#54494d' } },
    marks: [0, 1, 2, 3, 4].map((k): Mark => [0, 16 + 8 * k, 24, 1]),
  },
};
