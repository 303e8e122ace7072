// Reading tool arguments as assistants send them: numbers may come as numeric text, flags count
// only when they are exactly true, and texts are taken in their text form.

export type Arguments = Record<string, unknown>;

export const argumentsOf = (value: unknown): Arguments =>
  typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Arguments) : {};

/** A finite number, or numeric text; anything else is absent. */
export function numberArg(value: unknown): number | undefined {
  if (typeof value === 'number') return Number.isFinite(value) ? value : undefined;
  if (typeof value === 'string' && value.trim() !== '') {
    const parsed = Number(value);
    return Number.isFinite(parsed) ? parsed : undefined;
  }
  return undefined;
}

/** The text form of a value ("" for null and absent values). */
export function textArg(value: unknown, fallback = ''): string {
  if (value === undefined || value === null) return fallback;
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean') return String(value);
  return JSON.stringify(value);
}

/** A string that is not empty after trimming, else undefined. */
export function nonEmpty(value: unknown): string | undefined {
  return typeof value === 'string' && value.trim() !== '' ? value : undefined;
}

export const isTrue = (value: unknown): boolean => value === true;

export const clamp = (value: number, low: number, high: number): number => Math.min(high, Math.max(low, value));

/** One decimal place, half-way values upward. */
export const round1 = (value: number): number => Math.floor(10 * value + 0.5) / 10;
