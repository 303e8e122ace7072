// Reduces any colour value to "", "custom" or a lower-case hex colour, using Fabric's colour parser.
import { Color } from 'fabric';

export function normaliseColour(value: unknown): string {
  if (value === null || value === undefined) return '';
  if (typeof value !== 'string') return 'custom';
  const text = value.trim().toLowerCase();
  if (text === '' || text === 'none') return '';
  const colour = new Color(text);
  if (colour.isUnrecognised) return 'custom';
  const alpha = colour.getAlpha();
  if (alpha === 0) return '';
  return `#${(alpha === 1 ? colour.toHex() : colour.toHexa()).toLowerCase()}`;
}
