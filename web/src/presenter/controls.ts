// The presenter tools' controls in the editor: the dialog's and the corner's toggle buttons, the
// laser colour picker beside the quick laser button, and a dock click turning the tools off.
import { t } from '../ui/i18n';
import { LASER_COLOURS, LASER_COLOUR_IDS, type LaserColour } from './pointer-render';
import type { PointerTools } from './pointer-tools';

const swatchColour = (id: LaserColour): string => {
  const rgb = LASER_COLOURS[id];
  return rgb ? `rgb(${rgb.join(', ')})` : 'conic-gradient(#f43f5e, #f59e0b, #10b981, #0ea5e9, #8b5cf6, #f43f5e)';
};

const labelKey = (id: LaserColour): string => (id === 'rainbow' ? 'present.rainbow' : `laser.${id}`);

export function mountPresenterControls(tools: PointerTools, dock: HTMLElement): { refreshLanguage(): void } {
  const buttons = (mode: 'laser' | 'spotlight') => [
    ...document.querySelectorAll<HTMLElement>(`#toggle-${mode}, #quick-${mode}`),
  ];
  for (const mode of ['laser', 'spotlight'] as const) {
    for (const button of buttons(mode)) button.addEventListener('click', () => tools.toggle(mode));
  }
  const picker = document.getElementById('laser-color-popover') as HTMLElement;
  const quickLaser = document.getElementById('quick-laser') as HTMLElement;
  const swatches = LASER_COLOUR_IDS.map((id) => {
    const swatch = document.createElement('button');
    swatch.type = 'button';
    swatch.className = id === 'rainbow' ? 'laser-swatch is-rainbow' : 'laser-swatch';
    swatch.dataset.laserColor = id;
    swatch.setAttribute('role', 'radio');
    swatch.style.setProperty('--swatch-color', swatchColour(id));
    swatch.addEventListener('click', () => {
      const hadFocus = picker.contains(document.activeElement);
      tools.setLaserColor(id);
      if (hadFocus) quickLaser.focus();
      picker.hidden = true;
    });
    return swatch;
  });
  picker.replaceChildren(...swatches);

  const refreshLanguage = () => {
    for (const swatch of swatches) {
      const label = t(labelKey(swatch.dataset.laserColor as LaserColour));
      swatch.title = label;
      swatch.setAttribute('aria-label', label);
    }
  };
  refreshLanguage();

  tools.onChange((mode) => {
    for (const kind of ['laser', 'spotlight'] as const) for (const button of buttons(kind)) button.classList.toggle('active', mode === kind);
    picker.hidden = mode !== 'laser';
  });
  tools.onColorChange((colour) => {
    quickLaser.style.setProperty('--laser-dot', swatchColour(colour));
    for (const swatch of swatches) {
      const selected = swatch.dataset.laserColor === colour;
      swatch.classList.toggle('is-selected', selected);
      swatch.setAttribute('aria-checked', String(selected));
    }
  });
  // Picking a drawing tool puts the pointer tools away (seen before the dock handles the click).
  dock.addEventListener('click', (event) => {
    if ((event.target as Element).closest('button')) tools.setMode('off');
  }, true);
  return { refreshLanguage };
}

/** Alt+L and Alt+K, by key code or by the typed letter. */
export function presenterKey(event: KeyboardEvent): 'laser' | 'spotlight' | null {
  if (!event.altKey || event.ctrlKey || event.metaKey) return null;
  const key = event.key.toLowerCase();
  if (event.code === 'KeyL' || key === 'l') return 'laser';
  if (event.code === 'KeyK' || key === 'k') return 'spotlight';
  return null;
}
