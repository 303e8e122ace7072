// The page's current language: lookup, applying a language to the page and translating markup.
import type { Parameters } from './format';
import { directionOf, isLanguage, localeOf, resolveLanguage, type Language } from './languages';
import { lookup } from './lookup';
import { KEY_GLYPHS, spellShortcut, usesMacGlyphs } from './shortcut';
import { en, type Table, type TranslationKey } from './tables/en';
import { LOADERS } from './tables/load';

export const LANGUAGE_STORAGE_KEY = 'studio-language';

type Listener = (language: Language, changed: boolean) => void;

let current: Language = 'zh';
let followSystem = false;
let watchingSystem = false;
const listeners = new Set<Listener>();
const tables: Partial<Record<Language, Table>> = { en };
const loading = new Map<Language, Promise<void>>();
const macGlyphs = usesMacGlyphs();

export const currentLanguage = (): Language => current;
export const locale = (language: Language = current): string => localeOf(language);

export function t(key: TranslationKey | (string & {}), parameters?: Parameters): string {
  return lookup(tables, current, key, parameters, macGlyphs);
}

/**
 * Fetches the table of the language a setting value ("auto" or a code) stands for. A page awaits
 * it before its first texts; a table that cannot be fetched leaves English in its place.
 */
export function loadLanguage(value: unknown): Promise<void> {
  const language = resolveLanguage(value, preferredLanguages());
  if (language === 'en' || tables[language]) return Promise.resolve();
  const known = loading.get(language);
  if (known) return known;
  const pending = LOADERS[language]().then(
    (table) => void (tables[language] = table),
    () => void loading.delete(language),
  );
  loading.set(language, pending);
  return pending;
}

/** A shortcut written with Mac glyphs, spelled for this platform. */
export const shortcutText = (text: string): string => spellShortcut(text, macGlyphs);

/** Calls `listener` after every setLanguage, so texts built by code can be refreshed. */
export function onLanguageChange(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

function preferredLanguages(): string[] {
  if (typeof navigator === 'undefined') return [];
  if (navigator.languages?.length) return [...navigator.languages];
  return navigator.language ? [navigator.language] : [];
}

/** Applies a language setting ("auto" or a code) to the page root and translates the page. */
export function setLanguage(value: unknown, root: HTMLElement = document.documentElement): Language {
  const language = resolveLanguage(value, preferredLanguages());
  const changed = language !== current;
  current = language;
  followSystem = !isLanguage(value);
  if (followSystem && !watchingSystem && typeof window !== 'undefined') {
    watchingSystem = true;
    window.addEventListener('languagechange', () => {
      if (followSystem) setLanguage('auto', root);
    });
  }
  if (!tables[language]) {
    // Shown in English until the table arrives, then translated again.
    void loadLanguage(language).then(() => {
      if (current === language && tables[language]) setLanguage(value, root);
    });
  }
  root.lang = localeOf(language);
  root.dir = directionOf(language);
  root.toggleAttribute('data-windows', !macGlyphs);
  translateDocument(root.ownerDocument);
  for (const listener of listeners) listener(language, changed);
  return language;
}

const ATTRIBUTES = ['placeholder', 'title', 'aria-label', 'label'] as const;

/** Translates every element carrying data-i18n or data-i18n-<attribute>. */
export function translateDocument(root: ParentNode = document): void {
  if (!macGlyphs) {
    for (const kbd of root.querySelectorAll('kbd')) {
      if (kbd.querySelector('.kbd-key')) {
        for (const key of kbd.querySelectorAll('.kbd-key')) key.textContent = shortcutText(key.textContent ?? '');
      } else {
        kbd.textContent = shortcutText(kbd.textContent ?? '');
      }
    }
  }
  const suffix = (element: Element): string => {
    const shortcut = element.getAttribute('data-i18n-shortcut');
    return shortcut ? ` (${shortcutText(shortcut)})` : '';
  };
  for (const element of root.querySelectorAll<HTMLElement>('[data-i18n]')) {
    element.textContent = t(element.dataset.i18n ?? '') + suffix(element);
  }
  for (const attribute of ATTRIBUTES) {
    for (const element of root.querySelectorAll(`[data-i18n-${attribute}]`)) {
      const text = t(element.getAttribute(`data-i18n-${attribute}`) ?? '');
      element.setAttribute(attribute, attribute === 'title' ? text + suffix(element) : text);
    }
  }
}

/** Splits each non-empty kbd element once into one span per character, glyphs marked apart; run before translateDocument. */
export function splitKeyboardChips(root: ParentNode = document): void {
  for (const kbd of root.querySelectorAll('kbd')) {
    const text = kbd.textContent ?? '';
    if (!text || kbd.querySelector('.kbd-key')) continue;
    kbd.replaceChildren(...Array.from(text, (character) => {
      const span = kbd.ownerDocument.createElement('span');
      span.className = KEY_GLYPHS.has(character) ? 'kbd-key kbd-sym' : 'kbd-key';
      span.textContent = character;
      return span;
    }));
  }
}
