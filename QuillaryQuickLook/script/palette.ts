// Colour tokens, fill mixing and paper colours of the drawing format, for the light appearance
// the file manager shows. Kept apart so it can give way to the editor's shared palette module.
export type PaletteName = 'light' | 'kraft' | 'dark' | 'blueprint';

const tokens: Record<string, [string, string, string, string]> = {
  ink: ['#252c2a', '#2a2018', '#f1efe9', '#f5f9ff'],
  sage: ['#4d735c', '#3d634b', '#7ec49b', '#86e0b8'],
  ocean: ['#4f84a0', '#3b6d8a', '#7cc4e4', '#7fd0ff'],
  amber: ['#c77c42', '#a85d24', '#f0b36e', '#ffd17a'],
  coral: ['#b85d5b', '#a84442', '#ef8b88', '#ff9690'],
  iris: ['#7e70a3', '#69588f', '#b8a9e3', '#c7b8ff'],
  teal: ['#16776e', '#12645a', '#65d0c0', '#78e8d6'],
  indigo: ['#495aab', '#434e92', '#a8b3ff', '#afbfff'],
  rose: ['#a33f75', '#91315e', '#f59fc8', '#ffabd7'],
  moss: ['#657328', '#4b591d', '#b4cd76', '#c6e58d'],
  ochre: ['#976d18', '#825b12', '#e2c36a', '#f2db83'],
  graphite: ['#5f6570', '#56534f', '#b3bac6', '#c3d1e1'],
};
const paletteIndex: Record<PaletteName, number> = { light: 0, kraft: 1, dark: 2, blueprint: 3 };
const fillBase: Record<PaletteName, string> = {
  light: '#ffffff',
  kraft: '#e8d2ae',
  dark: '#1c2023',
  blueprint: '#13314f',
};

export const paperIds = [
  'paper', 'grid', 'white', 'watercolor', 'linen', 'kraft', 'engineering', 'blueprint', 'slate',
  'notebook', 'crosshair', 'manuscript',
] as const;
export type Paper = (typeof paperIds)[number];
export const isPaper = (value: unknown): value is Paper => paperIds.includes(value as Paper);

export function paletteOf(paper: string): PaletteName {
  if (paper === 'blueprint') return 'blueprint';
  if (paper === 'slate') return 'dark';
  if (paper === 'kraft') return 'kraft';
  return 'light';
}

export const isToken = (value: unknown): value is string => typeof value === 'string' && value in tokens;

export function tokenColour(token: string, palette: PaletteName): string {
  return tokens[token]?.[paletteIndex[palette]] ?? '#000000';
}

export function fillColour(token: string, palette: PaletteName, strength = 1): string {
  const target = tokenColour(token, palette);
  if (strength === 1) return target;
  const s = Math.min(1, Math.max(0, Number.isFinite(strength) ? strength : 1));
  const base = fillBase[palette];
  const channel = (hex: string, i: number) => parseInt(hex.slice(1 + 2 * i, 3 + 2 * i), 16);
  let out = '#';
  for (let i = 0; i < 3; i++) {
    const b = channel(base, i);
    const value = Math.floor(b + (channel(target, i) - b) * s + 0.5);
    out += value.toString(16).padStart(2, '0');
  }
  return out;
}
