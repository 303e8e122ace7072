// The style panel's text choices: font families, weights and the limits of the number fields.
export const FONT_FAMILIES: ReadonlyArray<{ label: string; value: string }> = [
  { label: 'font.system', value: '-apple-system, BlinkMacSystemFont, "PingFang SC", sans-serif' },
  { label: 'font.serif', value: '"Songti SC", Georgia, serif' },
  { label: 'font.handwriting', value: '"Kaiti SC", "STKaiti", cursive' },
  { label: 'font.mono', value: 'ui-monospace, "SF Mono", Menlo, monospace' },
];

export const WEIGHTS: ReadonlyArray<{ label: string; value: string }> = [
  { label: 'tool.regular', value: '400' },
  { label: 'tool.medium', value: '500' },
  { label: 'tool.bold', value: '700' },
];

export interface NumberField {
  min: number;
  max: number;
  /** The value an invalid entry becomes. */
  fallback: number;
  /** Change per pixel of label drag, and with Shift. */
  perPixel: number;
  perPixelShift: number;
  /** Values are rounded to multiples of this. */
  round: number;
  /** Typed values are rounded to multiples of this. */
  typedRound: number;
}

export const FIELDS = {
  width: { min: 1, max: 80, fallback: 1, perPixel: 0.35, perPixelShift: 2, round: 1, typedRound: 1 },
  fontSize: { min: 6, max: 200, fallback: 28, perPixel: 0.35, perPixelShift: 2, round: 1, typedRound: 1 },
  lineHeight: { min: 0.8, max: 3, fallback: 1.25, perPixel: 0.01, perPixelShift: 0.05, round: 0.05, typedRound: 0.01 },
} satisfies Record<string, NumberField>;

const roundTo = (value: number, step: number) => Number((Math.round(value / step) * step).toFixed(4));

/** A typed entry: invalid → the fallback, else rounded and kept within the limits. */
export function typedValue(field: NumberField, text: string): number {
  const value = Number.parseFloat(text);
  if (!Number.isFinite(value)) return field.fallback;
  return Math.min(field.max, Math.max(field.min, roundTo(value, field.typedRound)));
}

/** The value after dragging a label by dx pixels from a start value. */
export function draggedValue(field: NumberField, start: number, dx: number, shift: boolean): number {
  const value = start + dx * (shift ? field.perPixelShift : field.perPixel);
  return Math.min(field.max, Math.max(field.min, roundTo(value, field.round)));
}
