// The settings controls: showing a record in them and reading a change back as one key.
import { appearanceOf, chromeThemeOf } from '../palette/themes';
import type { AppSettings } from '../ui/settings';

const byId = <T extends HTMLElement>(id: string) => document.getElementById(id) as T;

/** The value the stroke-width field sends: its number clamped to 1–80, else 5. */
export function strokeWidthValue(text: string): number {
  const value = Number.parseFloat(text);
  return Number.isFinite(value) ? Math.max(1, Math.min(80, Math.round(value))) : 5;
}

export function showRecord(record: AppSettings): void {
  byId<HTMLSelectElement>('launchMode').value = record.launchMode === 'blank' ? 'blank' : 'launcher';
  byId<HTMLSelectElement>('language').value = record.language || 'auto';
  byId<HTMLSelectElement>('defaultBackground').value = record.defaultBackground;
  byId<HTMLInputElement>('autoSave').checked = record.autoSave;
  byId<HTMLInputElement>('showRulers').checked = record.showRulers;
  byId<HTMLInputElement>('defaultStrokeWidth').value = String(record.defaultStrokeWidth);
  const press = (attribute: string, value: string) => {
    for (const button of document.querySelectorAll<HTMLElement>(`button[${attribute}]`))
      button.setAttribute('aria-pressed', String(button.getAttribute(attribute) === value));
  };
  press('data-launcher-view', record.launcherView);
  press('data-appearance', appearanceOf(record.appearance));
  press('data-chrome-theme', chromeThemeOf(record.chromeTheme));
}

/** Calls `change(key, value)` for every user change of a control. */
export function watchControls(change: (key: keyof AppSettings, value: unknown) => void): void {
  for (const id of ['launchMode', 'language', 'defaultBackground'] as const)
    byId<HTMLSelectElement>(id).addEventListener('change', (event) => change(id, (event.target as HTMLSelectElement).value));
  for (const id of ['autoSave', 'showRulers'] as const)
    byId<HTMLInputElement>(id).addEventListener('change', (event) => change(id, (event.target as HTMLInputElement).checked));
  const width = byId<HTMLInputElement>('defaultStrokeWidth');
  width.addEventListener('change', () => change('defaultStrokeWidth', strokeWidthValue(width.value)));
  const buttons: [string, keyof AppSettings][] = [
    ['data-launcher-view', 'launcherView'], ['data-appearance', 'appearance'], ['data-chrome-theme', 'chromeTheme'],
  ];
  for (const [attribute, key] of buttons)
    for (const button of document.querySelectorAll<HTMLElement>(`button[${attribute}]`))
      button.addEventListener('click', () => change(key, button.getAttribute(attribute)));
}
