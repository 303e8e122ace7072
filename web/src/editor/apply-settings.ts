// Applies a settings record to the editor page: appearance, chrome theme, language, rulers, pen.
import { setAppearance, setChromeTheme } from '../palette/themes';
import { setLanguage } from '../ui/i18n';
import type { AppSettings } from '../ui/settings';

export function applyAppearance(record: Pick<AppSettings, 'appearance' | 'chromeTheme'>): void {
  setAppearance(record.appearance);
  setChromeTheme(record.chromeTheme);
}

export function applyLanguage(language: string): void {
  localStorage.setItem('studio-language', language || 'auto');
  setLanguage(language);
}

export function applyRulers(visible: boolean): void {
  document.getElementById('studio')?.classList.toggle('rulers-visible', visible);
  localStorage.setItem('studio-rulers', String(visible));
}
