// Paper identifiers, their base colours and the legacy names documents may still carry.
import { PATTERN_TILES } from './patterns';

export type Appearance = 'light' | 'dark';

/** The papers offered by the paper picker, in picker order. */
export const PICKER_PAPERS = [
  'paper', 'grid', 'white', 'watercolor', 'linen', 'kraft', 'engineering', 'blueprint', 'slate',
] as const;
/** Accepted in documents and painted, but not offered by the picker. */
export const PATTERN_PAPERS = ['notebook', 'crosshair', 'manuscript'] as const;
export const PAPERS = [...PICKER_PAPERS, ...PATTERN_PAPERS] as const;

export type PickerPaper = (typeof PICKER_PAPERS)[number];
export type PatternPaper = (typeof PATTERN_PAPERS)[number];
export type Paper = (typeof PAPERS)[number];

export const TEXTURED_PAPERS = ['watercolor', 'linen', 'kraft', 'engineering', 'blueprint', 'slate'] as const;
export type TexturedPaper = (typeof TEXTURED_PAPERS)[number];

export const PAPER_BASES: Readonly<Record<PickerPaper, Readonly<Record<Appearance, string>>>> = {
  paper: { light: '#fcfcfb', dark: '#121214' },
  grid: { light: '#fcfcfb', dark: '#121214' },
  white: { light: '#ffffff', dark: '#0e0e10' },
  watercolor: { light: '#f6f1e7', dark: '#1e1c1a' },
  linen: { light: '#efe9dc', dark: '#211e1a' },
  kraft: { light: '#e4d5be', dark: '#292119' },
  engineering: { light: '#f4efe0', dark: '#141e1a' },
  blueprint: { light: '#13314f', dark: '#0c2036' },
  slate: { light: '#1c2023', dark: '#131619' },
};

/** Base colour of a paper nobody knows. */
export const UNKNOWN_PAPER_BASE: Readonly<Record<Appearance, string>> = { light: '#ffffff', dark: '#121214' };

export const LEGACY_PAPER_NAMES: Readonly<Record<string, Paper>> = {
  lined: 'paper',
  cross: 'engineering',
  isometric: 'grid',
};

export function isPaper(value: unknown): value is Paper {
  return typeof value === 'string' && (PAPERS as readonly string[]).includes(value);
}

export function isPatternPaper(value: unknown): value is PatternPaper {
  return typeof value === 'string' && (PATTERN_PAPERS as readonly string[]).includes(value);
}

export function isTexturedPaper(value: unknown): value is TexturedPaper {
  return typeof value === 'string' && (TEXTURED_PAPERS as readonly string[]).includes(value);
}

export function paperBase(paper: string, appearance: Appearance): string {
  if (isPatternPaper(paper)) return PATTERN_TILES[paper].colours[appearance].base;
  return (PAPER_BASES as Record<string, Record<Appearance, string>>)[paper]?.[appearance] ?? UNKNOWN_PAPER_BASE[appearance];
}

/** Translation key of a paper's label. */
export const paperLabelKey = (paper: PickerPaper): string => `paper.${paper}`;
