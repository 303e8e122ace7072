// The dock's style trigger: the colour, width and fill in effect.
import type { Tools } from '../tools/tools';
import { brushLabelKey } from '../tools/brushes';
import { type StyleView, MIXED } from '../styling/view';

type Translate = (key: string, parameters?: Record<string, unknown>) => string;

export class DockSummary {
  constructor(private readonly t: Translate) {}

  show(view: StyleView, tools: Tools): void {
    const { t } = this;
    const byId = (id: string) => document.getElementById(id);
    const dot = (element: HTMLElement | null, colour: string) => {
      if (!element) return;
      const solid = colour.startsWith('#');
      element.classList.toggle('hollow', !solid);
      element.style.setProperty('--dot', solid ? colour : 'transparent');
    };
    dot(byId('ink-dot'), view.colour);
    const width = view.width === null ? t('ui.mixed') : t('ui.pixels', { n: view.width });
    const widthSummary = byId('width-summary');
    if (widthSummary) widthSummary.textContent = view.sections.brush ? `${t(brushLabelKey(tools.brushKind))} · ${width}` : width;
    dot(byId('fill-dot'), view.fill);
    const fillSummary = byId('fill-summary');
    if (fillSummary) {
      fillSummary.removeAttribute('data-i18n');
      fillSummary.textContent = view.fill === MIXED ? t('ui.mixed') : view.fill ? view.fill.toUpperCase() : t('ui.transparent');
    }
  }
}
