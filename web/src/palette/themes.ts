// The two theme switches on the page root: appearance (canvas and smart colours) and chrome theme.
import type { Appearance } from './papers';

export const APPEARANCE_STORAGE_KEY = 'studio-appearance';
export const CHROME_THEME_STORAGE_KEY = 'studio-chrome-theme';

/** "dark" is dark; anything else is light. */
export const appearanceOf = (value: unknown): Appearance => (value === 'dark' ? 'dark' : 'light');
/** "light" is light; anything else, the default included, is dark. */
export const chromeThemeOf = (value: unknown): Appearance => (value === 'light' ? 'light' : 'dark');

function remember(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // Storage may be unavailable or full; the attribute still applies for this session.
  }
}

export function storedAppearance(): Appearance {
  try {
    return appearanceOf(localStorage.getItem(APPEARANCE_STORAGE_KEY));
  } catch {
    return 'light';
  }
}

export function storedChromeTheme(): Appearance {
  try {
    return chromeThemeOf(localStorage.getItem(CHROME_THEME_STORAGE_KEY));
  } catch {
    return 'dark';
  }
}

/** The appearance the page shows now. */
export const currentAppearance = (root: HTMLElement = document.documentElement): Appearance =>
  appearanceOf(root.getAttribute('data-appearance'));

export function setAppearance(value: unknown, root: HTMLElement = document.documentElement): Appearance {
  const appearance = appearanceOf(value);
  // An unchanged attribute is not written: observers would re-colour and repaint for nothing.
  if (root.getAttribute('data-appearance') !== appearance) root.setAttribute('data-appearance', appearance);
  remember(APPEARANCE_STORAGE_KEY, appearance);
  return appearance;
}

export function setChromeTheme(value: unknown, root: HTMLElement = document.documentElement): Appearance {
  const theme = chromeThemeOf(value);
  if (root.getAttribute('data-chrome-theme') !== theme) root.setAttribute('data-chrome-theme', theme);
  remember(CHROME_THEME_STORAGE_KEY, theme);
  return theme;
}
