// The dots and rule lines painted over the papers `paper`, `grid`, `engineering` and `blueprint`.
import type { Appearance } from './papers';

/** Scene units between two grid lines or dots. */
export const GRID_STEP = 24;
/** Ruled papers draw a major line on every fourth minor line. */
export const MAJOR_LINE_EVERY = 4;

/** In scene units; painted at least one raster pixel wide. */
export const OVERLAY_SIZES = { minorLine: 0.5, majorLine: 0.85, dotRadius: 1.15 } as const;

export const OVERLAY_COLOURS: Readonly<Record<'grid' | 'dots', Readonly<Record<Appearance, string>>>> = {
  grid: { light: '#e0e4ea', dark: 'rgba(245, 245, 247, 0.08)' },
  dots: { light: '#c9cdd2', dark: 'rgba(245, 245, 247, 0.16)' },
};

export const RULED_COLOURS: Readonly<Record<'engineering' | 'blueprint', Readonly<Record<Appearance, { minor: string; major: string }>>>> = {
  engineering: {
    light: { minor: 'rgba(65, 118, 96, 0.12)', major: 'rgba(54, 106, 84, 0.24)' },
    dark: { minor: 'rgba(116, 204, 166, 0.1)', major: 'rgba(116, 204, 166, 0.24)' },
  },
  blueprint: {
    light: { minor: 'rgba(130, 194, 255, 0.13)', major: 'rgba(170, 218, 255, 0.28)' },
    dark: { minor: 'rgba(120, 186, 255, 0.1)', major: 'rgba(155, 208, 255, 0.24)' },
  },
};
