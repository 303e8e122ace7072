// Letter shortcuts on layouts without Latin letters (Russian, Arabic, Greek…): a key that types a
// character of another script stands for the character a US layout has on the same physical key,
// as the native menu's accelerators do. Latin layouts (AZERTY, QWERTZ) keep their own letters.

// US layout characters by physical key, unshifted and shifted (letters are derived from the code).
const US_KEYS: Record<string, readonly [string, string]> = {
  Backquote: ['`', '~'], Minus: ['-', '_'], Equal: ['=', '+'], BracketLeft: ['[', '{'], BracketRight: [']', '}'],
  Backslash: ['\\', '|'], Semicolon: [';', ':'], Quote: ["'", '"'], Comma: [',', '<'], Period: ['.', '>'],
  Slash: ['/', '?'], Digit1: ['1', '!'], Digit2: ['2', '@'], Digit3: ['3', '#'], Digit4: ['4', '$'],
  Digit5: ['5', '%'], Digit6: ['6', '^'], Digit7: ['7', '&'], Digit8: ['8', '*'], Digit9: ['9', '('], Digit0: ['0', ')'],
};

const FOREIGN = /^[^\p{ASCII}\p{Script=Latin}]$/u;

type KeyFields = Pick<KeyboardEvent, 'key' | 'code' | 'shiftKey'>;

/** The key a shortcut reads: the typed one, or the US layout's on that physical key when it typed another script. */
export function shortcutKey({ key, code, shiftKey }: KeyFields): string {
  if (!FOREIGN.test(key)) return key;
  const letter = /^Key([A-Z])$/.exec(code)?.[1];
  if (letter) return shiftKey ? letter : letter.toLowerCase();
  return US_KEYS[code]?.[shiftKey ? 1 : 0] ?? key;
}

/**
 * The same event with `key` read by shortcutKey; everything else, preventDefault included, is the
 * event's own, so one press still reaches one chain of handlers once.
 */
export function withShortcutKey(event: KeyboardEvent): KeyboardEvent {
  const key = shortcutKey(event);
  if (key === event.key) return event;
  return new Proxy(event, {
    get(target, name) {
      if (name === 'key') return key;
      const value: unknown = Reflect.get(target, name, target);
      return typeof value === 'function' ? value.bind(target) : value;
    },
  });
}
