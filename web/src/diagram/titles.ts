// Sizes of titles: connector label widths and the font size that fits a node's title in its body.

/** Width units of a text: 1 per character outside Latin-1, 0.6 per other character. */
export const textUnits = (text: string): number =>
  Array.from(text).reduce((sum, c) => sum + ((c.codePointAt(0) ?? 0) > 255 ? 1 : 0.6), 0);

/** A connector label's width: from its widest line, between 48 and 240. */
export function connectorLabelWidth(title: string): number {
  const units = Math.max(1, ...title.split('\n').map(textUnits));
  return Math.min(240, Math.max(48, 16 * units + 12));
}

export interface TitleFit {
  fontSize: number;
  width: number;
}

const MAX_FONT = 15;

/**
 * Fits a node title into the body's label area (body size × scale × the shape's factor).
 * `measure(fontSize, width)` gives the wrapped label's height at that size and width.
 */
export function fitNodeTitle(
  text: string,
  body: { width: number; height: number; scaleX: number; scaleY: number },
  factor: number,
  measure: (fontSize: number, width: number) => number,
): TitleFit {
  const wa = Math.max(1, body.width * body.scaleX * factor);
  const ha = Math.max(1, body.height * body.scaleY * factor);
  const units = textUnits(text);
  const short = Array.from(text).length <= 14;
  let fontSize = Math.min(MAX_FONT, ha / 1.5, short ? wa / Math.max(1, units + 0.5) : MAX_FONT);
  const height = measure(fontSize, wa);
  if (height > ha) fontSize = Math.max(1, ((fontSize * ha) / height) * 0.95);
  return { fontSize, width: wa };
}
