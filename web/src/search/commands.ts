// The commands quick search offers, each an action of the editor's dispatcher, with its title and
// subtitle in the current language.
import { BRUSHES, BRUSH_KINDS, brushLabelKey } from '../tools/brushes';
import type { SearchCommand } from './results';

type Translate = (key: string) => string;

export function searchCommands(t: Translate, shortcut: (keys: string) => string): SearchCommand[] {
  const drawing = (action: string, title: string, subtitle: string): SearchCommand => ({ action, title, subtitle, needsDrawing: true });
  const anywhere = (action: string, title: string, subtitle: string): SearchCommand => ({ action, title, subtitle, needsDrawing: false });
  return [
    drawing('mindmap', t('mind.tool'), t('mind.place')),
    ...BRUSH_KINDS.map((kind) =>
      drawing(`brush-${kind}`, `${t('inspect.brush')} · ${t(brushLabelKey(kind))}`, `${t('tool.pen')} · ${BRUSHES[kind].key}`)),
    drawing('tool-flow-rectangle', t('flow.rect'), shortcut('⇧R')),
    drawing('tool-flow-diamond', t('flow.diamond'), shortcut('⇧D')),
    ...(['paper', 'grid', 'white'] as const).map((paper) => drawing(`paper-${paper}`, t(`paper.${paper}`), t('view.paperHeading'))),
    drawing('rulers', t('menu.rulers'), shortcut('⇧⌘R')),
    drawing('magnets', t('magnet.tool'), 'M'),
    drawing('magnet-follow-zoom', t('view.magnetFollowZoom'), t('search.changeLayout')),
    anywhere('zen', t('menu.zen'), shortcut('⌘.')),
    drawing('zoom-reset', t('tool.zoomReset'), shortcut('⌘0')),
    drawing('show', t('present.title'), shortcut('⇧⌘P')),
    anywhere('new-tab', t('tabs.newTab'), shortcut('⌘T')),
    anywhere('close-tab', t('tabs.close'), shortcut('⌘W')),
    anywhere('close-others', t('tabs.closeOthers'), t('search.activeTab')),
  ];
}
