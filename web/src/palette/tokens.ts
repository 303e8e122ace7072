// The twelve colour tokens and their colour in each of the four palettes.
export const TOKENS = [
  'ink', 'sage', 'ocean', 'amber', 'coral', 'iris', 'teal', 'indigo', 'rose', 'moss', 'ochre', 'graphite',
] as const;
export type Token = (typeof TOKENS)[number];

export const PALETTES = ['light', 'kraft', 'dark', 'blueprint'] as const;
export type PaletteName = (typeof PALETTES)[number];

export const TOKEN_COLOURS: Readonly<Record<Token, Readonly<Record<PaletteName, string>>>> = {
  ink: { light: '#252c2a', kraft: '#2a2018', dark: '#f1efe9', blueprint: '#f5f9ff' },
  sage: { light: '#4d735c', kraft: '#3d634b', dark: '#7ec49b', blueprint: '#86e0b8' },
  ocean: { light: '#4f84a0', kraft: '#3b6d8a', dark: '#7cc4e4', blueprint: '#7fd0ff' },
  amber: { light: '#c77c42', kraft: '#a85d24', dark: '#f0b36e', blueprint: '#ffd17a' },
  coral: { light: '#b85d5b', kraft: '#a84442', dark: '#ef8b88', blueprint: '#ff9690' },
  iris: { light: '#7e70a3', kraft: '#69588f', dark: '#b8a9e3', blueprint: '#c7b8ff' },
  teal: { light: '#16776e', kraft: '#12645a', dark: '#65d0c0', blueprint: '#78e8d6' },
  indigo: { light: '#495aab', kraft: '#434e92', dark: '#a8b3ff', blueprint: '#afbfff' },
  rose: { light: '#a33f75', kraft: '#91315e', dark: '#f59fc8', blueprint: '#ffabd7' },
  moss: { light: '#657328', kraft: '#4b591d', dark: '#b4cd76', blueprint: '#c6e58d' },
  ochre: { light: '#976d18', kraft: '#825b12', dark: '#e2c36a', blueprint: '#f2db83' },
  graphite: { light: '#5f6570', kraft: '#56534f', dark: '#b3bac6', blueprint: '#c3d1e1' },
};

/** The colour a fill strength of 0 gives, per palette. */
export const FILL_BASES: Readonly<Record<PaletteName, string>> = {
  light: '#ffffff',
  kraft: '#e8d2ae',
  dark: '#1c2023',
  blueprint: '#13314f',
};

export function isToken(value: unknown): value is Token {
  return typeof value === 'string' && (TOKENS as readonly string[]).includes(value);
}
