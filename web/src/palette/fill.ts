// Token colours and fills that mix a token into the palette's fill base.
import { paletteOf, type ColourContext } from './context';
import { FILL_BASES, TOKEN_COLOURS, TOKENS, type Token } from './tokens';

export function tokenColour(token: Token, context: ColourContext): string {
  return TOKEN_COLOURS[token][paletteOf(context)];
}

/** The twelve tokens with their colour, in display order. */
export function tokenList(context: ColourContext): Array<{ token: Token; colour: string }> {
  return TOKENS.map((token) => ({ token, colour: tokenColour(token, context) }));
}

const channels = (hex: string): [number, number, number] => [
  parseInt(hex.slice(1, 3), 16),
  parseInt(hex.slice(3, 5), 16),
  parseInt(hex.slice(5, 7), 16),
];

export function fillColour(token: Token, context: ColourContext, strength = 1): string {
  const target = tokenColour(token, context);
  if (strength === 1) return target;
  const base = channels(FILL_BASES[paletteOf(context)]);
  const tint = channels(target);
  // Math.round rounds halves up, as the mixing rule asks.
  return `#${base
    .map((b, i) => Math.round(b + ((tint[i] ?? b) - b) * strength).toString(16).padStart(2, '0'))
    .join('')}`;
}
