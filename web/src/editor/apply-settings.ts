// Applies a settings record to the editor page: appearance, chrome theme, language, rulers, pen.
import { setLanguage } from './i18n';
import type { AppSettings } from './settings';

export function applyAppearance(record: Pick<AppSettings, 'appearance' | 'chromeTheme'>): void {
  const root = document.documentElement;
  root.dataset.appearance = record.appearance === 'dark' ? 'dark' : 'light';
  root.dataset.chrome = record.chromeTheme === 'light' ? 'light' : 'dark';
  localStorage.setItem('studio-appearance', root.dataset.appearance);
  localStorage.setItem('studio-chrome-theme', root.dataset.chrome);
}

export function applyLanguage(language: string): void {
  localStorage.setItem('studio-language', language || 'auto');
  setLanguage(language);
}

export function applyRulers(visible: boolean): void {
  document.getElementById('studio')?.classList.toggle('rulers-visible', visible);
  localStorage.setItem('studio-rulers', String(visible));
}
