// Miniature pictures of the templates' content: SVG whose colours are the CSS custom properties
// --preview-<token>, set from the palette of the template's paper.
import { type Appearance, type ColourContext, TOKENS, tokenColour } from '../palette';
import type { BoardName, Template } from './catalogue';

const v = (token: string) => `var(--preview-${token})`;
const box = (x: number, y: number, w: number, h: number, token: string, fill = 'none', r = 3) =>
  `<rect x="${x}" y="${y}" width="${w}" height="${h}" rx="${r}" fill="${fill}" stroke="${v(token)}" stroke-width="1.2"/>`;
const card = (x: number, y: number, w: number, token: string) =>
  `<rect x="${x}" y="${y}" width="${w}" height="9" rx="2" fill="${v(token)}" fill-opacity="0.18" stroke="${v(token)}" stroke-width="0.8"/>`;
const line = (x: number, y: number, w: number, token = 'ink') =>
  `<rect x="${x}" y="${y}" width="${w}" height="3" rx="1.5" fill="${v(token)}" fill-opacity="0.55"/>`;
const title = line(12, 8, 46);

function column(x: number, y: number, w: number, h: number, token: string, cards: number): string {
  let out = box(x, y, w, h, token) + line(x + 4, y + 4, w * 0.45, token);
  for (let i = 0; i < cards; i++) out += card(x + 4, y + 12 + 13 * i, w - 8, token);
  return out;
}

const BOARD_PREVIEWS: Readonly<Record<BoardName, string>> = {
  kanban: title + column(12, 18, 42, 72, 'ocean', 2) + column(59, 18, 42, 72, 'amber', 1) + column(106, 18, 42, 72, 'sage', 1),
  weekly: title + box(12, 18, 136, 16, 'ocean') + line(16, 25, 60) +
    [0, 1, 2, 3, 4].map((i) => column(12 + 27.6 * i, 40, 24.4, 50, 'sage', 1)).join(''),
  priority: title + column(12, 18, 66, 34, 'rose', 1) + column(82, 18, 66, 34, 'moss', 1) +
    column(12, 56, 66, 34, 'ochre', 1) + column(82, 56, 66, 34, 'iris', 1),
  meeting: title + box(12, 18, 44, 40, 'iris') + line(16, 30, 30) + box(60, 18, 88, 40, 'ocean') + line(64, 30, 60) +
    box(12, 62, 136, 28, 'sage') + line(16, 74, 80),
  retro: title + column(12, 18, 42, 40, 'sage', 1) + column(59, 18, 42, 40, 'coral', 1) + column(106, 18, 42, 40, 'ocean', 1) +
    box(12, 62, 136, 28, 'amber') + line(16, 74, 70),
  storyboard: title + [['iris', 12], ['indigo', 59], ['teal', 106]].map(([token, x]) =>
    box(x as number, 18, 42, 72, token as string) + box((x as number) + 4, 30, 34, 36, token as string) + line((x as number) + 4, 74, 28)).join(''),
};

const node = (shape: 'rect' | 'ellipse' | 'diamond', cx: number, cy: number, w: number, h: number, token: string) => {
  const paint = `fill="${v(token)}" fill-opacity="0.16" stroke="${v(token)}" stroke-width="1.2"`;
  if (shape === 'ellipse') return `<ellipse cx="${cx}" cy="${cy}" rx="${w / 2}" ry="${h / 2}" ${paint}/>`;
  if (shape === 'diamond') return `<path d="M${cx} ${cy - h / 2}L${cx + w / 2} ${cy}L${cx} ${cy + h / 2}L${cx - w / 2} ${cy}Z" ${paint}/>`;
  return `<rect x="${cx - w / 2}" y="${cy - h / 2}" width="${w}" height="${h}" rx="3" ${paint}/>`;
};
const arrow = (d: string) => `<path d="${d}" fill="none" stroke="${v('graphite')}" stroke-width="1.1"/>`;

function contentPreview(template: Template): string {
  const { content } = template;
  switch (content.kind) {
    case 'board':
      return BOARD_PREVIEWS[content.board];
    case 'mindmap':
      return arrow('M72 50C86 50 86 24 100 24M72 50H100M72 50C86 50 86 76 100 76') + node('rect', 50, 50, 44, 18, 'teal') +
        [24, 50, 76].map((y) => node('rect', 122, y, 40, 14, 'sage')).join('');
    case 'approval':
      return arrow('M80 19V27M80 41V49M80 73V81M104 61H116V34H105') + node('ellipse', 80, 13, 40, 12, 'teal') +
        node('rect', 80, 34, 50, 14, 'indigo') + node('diamond', 80, 61, 48, 24, 'ochre') + node('ellipse', 80, 87, 40, 12, 'teal');
    case 'system':
      return arrow('M38 44H46M72 44H82M116 44H124M102 58V68M114 76H138V51') + node('ellipse', 24, 44, 28, 12, 'teal') +
        node('rect', 59, 44, 26, 14, 'indigo') + node('diamond', 102, 44, 34, 26, 'ochre') + node('ellipse', 138, 44, 28, 12, 'teal') +
        node('rect', 102, 76, 26, 14, 'indigo');
    case 'presentation':
      return `<rect x="14" y="12" width="132" height="76" rx="5" fill="none" stroke="${v('graphite')}" stroke-width="1.2" stroke-dasharray="4 3" opacity="0.7"/>` +
        line(24, 24, 62) + line(24, 34, 44, 'graphite');
    case 'coordinates': {
      let grid = '';
      for (let x = 22; x < 138; x += 8) grid += `M${x} 14V86`;
      for (let y = 22; y < 86; y += 8) grid += `M14 ${y}H146`;
      return `<rect x="14" y="14" width="132" height="72" fill="${v('sage')}" fill-opacity="0.06" stroke="${v('sage')}" stroke-width="0.8"/>` +
        `<path d="${grid}" stroke="${v('sage')}" stroke-width="0.5" opacity="0.3"/>` +
        `<path d="M80 50H136M108 20V82" stroke="${v('teal')}" stroke-width="1.4"/>` +
        `<path d="M84 74C96 30 112 28 132 36" fill="none" stroke="${v('coral')}" stroke-width="1.4"/>`;
    }
    case 'sample':
      return `<path d="M12 56C24 26 36 26 48 50S72 78 84 50S108 22 120 48S140 64 148 44" fill="none" stroke="${v('ocean')}" stroke-width="2.2" stroke-linecap="round"/>` +
        `<path d="M12 66C30 58 44 74 62 66S96 58 112 68S140 70 148 62" fill="none" stroke="${v('amber')}" stroke-width="1.4" stroke-linecap="round" opacity="0.8"/>`;
    case 'empty':
      return '';
  }
}

export function previewSvg(template: Template): string {
  return `<svg viewBox="0 0 160 100" preserveAspectRatio="xMidYMid meet" aria-hidden="true">${contentPreview(template)}</svg>`;
}

/** The custom properties that colour a preview on the template's paper in the current appearance. */
export function previewColours(paper: string, appearance: Appearance): Record<string, string> {
  const context: ColourContext = { appearance, paper };
  return Object.fromEntries(TOKENS.map((token) => [`--preview-${token}`, tokenColour(token, context)]));
}
