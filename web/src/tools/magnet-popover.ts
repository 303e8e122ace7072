// The magnets popover: one button per preset with an SVG preview; a click picks the preset, a drag
// (after 6 pixels) carries a floating preview onto the canvas area and places it there.
import { MAGNET_PRESETS, type MagnetPreset, dragPreviewSize } from './magnet-presets';
import type { Tools } from './tools';

const SVG = 'http://www.w3.org/2000/svg';

/** The preset's three layers as an SVG, its view box widened by 6 on every side and 4 more below. */
export function magnetSvg(preset: MagnetPreset): SVGSVGElement {
  const svg = document.createElementNS(SVG, 'svg');
  svg.setAttribute('viewBox', `-6 -6 ${preset.width + 12} ${preset.height + 16}`);
  const id = `magnet-${preset.id}`;
  svg.innerHTML = `<defs>
<linearGradient id="${id}-body" x1="0.14" y1="0" x2="0.86" y2="1"><stop offset="0" stop-color="${preset.light}"/><stop offset="0.46" stop-color="${preset.colour}"/><stop offset="1" stop-color="${preset.dark}"/></linearGradient>
<filter id="${id}-shadow" x="-50%" y="-50%" width="200%" height="200%"><feDropShadow dx="0" dy="3" stdDeviation="2.6" flood-color="rgba(15,23,42,0.28)"/></filter>
</defs>
<path d="${preset.outline}" fill="${preset.rim}" transform="translate(0 3)" filter="url(#${id}-shadow)"/>
<path d="${preset.outline}" fill="url(#${id}-body)" stroke="rgba(255,255,255,0.44)" stroke-width="1.25" stroke-linejoin="round"/>
<path d="${preset.highlight}" fill="rgba(255,255,255,0.34)"/>`;
  return svg;
}

/** Names the preset buttons in the current language. */
export function titleMagnetPresets(list: HTMLElement, t: (key: string) => string): void {
  for (const button of list.querySelectorAll<HTMLElement>('[data-magnet]')) button.title = t(`magnet.${button.dataset.magnet}`);
}

export function mountMagnetPopover(
  list: HTMLElement,
  area: HTMLElement,
  tools: Tools,
  t: (key: string) => string,
  on: { picked(): void; placed(): void },
): void {
  list.replaceChildren(
    ...MAGNET_PRESETS.map((preset) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'magnet-preset';
      button.dataset.magnet = preset.id;
      button.append(magnetSvg(preset));
      return button;
    }),
  );
  titleMagnetPresets(list, t);
  let drag: { preset: MagnetPreset; id: number; x: number; y: number; ghost: HTMLElement | null } | null = null;
  let suppressClick = false;

  const end = (place: { x: number; y: number } | null) => {
    if (!drag) return;
    drag.ghost?.remove();
    if (place && drag.ghost) {
      const rect = area.getBoundingClientRect();
      if (place.x >= rect.left && place.x <= rect.right && place.y >= rect.top && place.y <= rect.bottom) {
        tools.placeMagnetAtClientPoint(place.x, place.y, drag.preset.id);
        on.placed();
      }
    }
    drag = null;
  };

  list.addEventListener('pointerdown', (e) => {
    const button = (e.target as Element).closest<HTMLElement>('[data-magnet]');
    if (!button || e.button !== 0) return;
    drag = { preset: MAGNET_PRESETS.find((p) => p.id === button.dataset.magnet)!, id: e.pointerId, x: e.clientX, y: e.clientY, ghost: null };
    suppressClick = false;
  });
  window.addEventListener('pointermove', (e) => {
    if (!drag || e.pointerId !== drag.id) return;
    if (!drag.ghost && Math.hypot(e.clientX - drag.x, e.clientY - drag.y) < 6) return;
    if (!drag.ghost) {
      const size = dragPreviewSize(drag.preset, tools.magnetFollowZoom, tools.host.canvas.getZoom());
      drag.ghost = document.createElement('div');
      drag.ghost.className = 'magnet-drag-preview';
      drag.ghost.style.cssText = `position:fixed;pointer-events:none;z-index:1000;width:${size.width}px;height:${size.height}px`;
      drag.ghost.append(magnetSvg(drag.preset));
      document.body.append(drag.ghost);
      suppressClick = true;
    }
    drag.ghost.style.left = `${e.clientX - drag.ghost.offsetWidth / 2}px`;
    drag.ghost.style.top = `${e.clientY - drag.ghost.offsetHeight / 2}px`;
  });
  window.addEventListener('pointerup', (e) => drag && e.pointerId === drag.id && end({ x: e.clientX, y: e.clientY }));
  window.addEventListener('pointercancel', () => end(null));
  window.addEventListener('keydown', (e) => e.key === 'Escape' && drag?.ghost && end(null));
  list.addEventListener('click', (e) => {
    const button = (e.target as Element).closest<HTMLElement>('[data-magnet]');
    if (!button) return;
    if (suppressClick) {
      suppressClick = false;
      return;
    }
    tools.setMagnetPreset(button.dataset.magnet!);
    tools.setTool('magnet');
    on.picked();
  });
}
