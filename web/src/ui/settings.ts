// The page's copy of the settings record: local defaults until the native record arrives.
import { APPEARANCE_STORAGE_KEY, CHROME_THEME_STORAGE_KEY, appearanceOf, chromeThemeOf } from '../palette/themes';

export interface AppSettings {
  launchMode: string;
  appearance: string;
  chromeTheme: string;
  language: string;
  defaultBackground: string;
  showRulers: boolean;
  defaultStrokeWidth: number;
  autoSave: boolean;
  launcherView: string;
  maxOpenTabs: number;
}

/** Defaults before the native record arrives; some come from the page's local storage. */
export function pageDefaults(storage: Pick<Storage, 'getItem'>): AppSettings {
  return {
    launchMode: 'launcher',
    appearance: appearanceOf(storage.getItem(APPEARANCE_STORAGE_KEY)),
    chromeTheme: chromeThemeOf(storage.getItem(CHROME_THEME_STORAGE_KEY)),
    language: storage.getItem('studio-language') ?? 'auto',
    defaultBackground: 'paper',
    showRulers: storage.getItem('studio-rulers') === 'true',
    defaultStrokeWidth: 5,
    autoSave: true,
    launcherView: 'cards',
    maxOpenTabs: 20,
  };
}

/** The page's reading of a received record: unknown themes are dark, the tab limit is clamped. */
export function normaliseSettings(record: AppSettings): AppSettings {
  const tabs = Number(record.maxOpenTabs);
  return {
    ...record,
    chromeTheme: chromeThemeOf(record.chromeTheme),
    maxOpenTabs: typeof record.maxOpenTabs === 'number' && Number.isFinite(tabs) ? Math.max(1, Math.min(100, tabs)) : 20,
  };
}
