// Placeholder substitution: "{name}" takes a parameter, numbers use the locale's grouping, except
// numbers that name something rather than count it (a port, a code), which keep their plain digits.
export type Parameters = Readonly<Record<string, unknown>>;

const PLACEHOLDER = /\{([A-Za-z0-9_]+)\}/g;
const IDENTIFIERS = new Set(['port', 'code', 'status', 'id', 'revision', 'pid']);
const FIRST_STRONG_ISOLATE = '\u2068';
const POP_DIRECTIONAL_ISOLATE = '\u2069';

/** Names of the placeholders a text holds, in order. */
export const placeholdersOf = (text: string): string[] => Array.from(text.matchAll(PLACEHOLDER), (m) => m[1] ?? '');

export function formatText(text: string, parameters: Parameters, locale: string, isolate: boolean): string {
  const numbers = new Intl.NumberFormat(locale);
  return text.replace(PLACEHOLDER, (_, name: string) => {
    const value = parameters[name];
    const shown = value === undefined || value === null ? '' : typeof value === 'number' && !IDENTIFIERS.has(name) ? numbers.format(value) : String(value);
    return isolate ? `${FIRST_STRONG_ISOLATE}${shown}${POP_DIRECTIONAL_ISOLATE}` : shown;
  });
}
