// Shortcut spelling: texts carry the Mac glyphs; other platforms spell the keys out.
const SPELLING: ReadonlyArray<[string, string]> = [
  ['⌘', 'Ctrl+'],
  ['⌥', 'Alt+'],
  ['⇧', 'Shift+'],
  ['⌃', 'Ctrl+'],
  ['↵', 'Enter'],
];

/** Glyphs that keyboard chips style apart. */
export const KEY_GLYPHS = new Set(['⌘', '⇧', '⌥', '⌃', '⌫', '↵']);

/** Whether this platform spells shortcuts with the Mac glyphs. */
export function usesMacGlyphs(): boolean {
  if (typeof navigator === 'undefined') return false;
  return /Mac|iPhone|iPad/.test(navigator.platform || navigator.userAgent);
}

export function spellShortcut(text: string, macGlyphs: boolean): string {
  if (macGlyphs) return text;
  return SPELLING.reduce((result, [glyph, word]) => result.split(glyph).join(word), text);
}
