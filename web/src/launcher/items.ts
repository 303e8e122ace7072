// The launcher's items as elements: document cards and rows, template cards, folder chips.
import { currentAppearance } from '../palette/themes';
import { previewColours, previewSvg } from '../templates/previews';
import type { Template } from '../templates/catalogue';
import type { DocItem } from './sections';

const icons = {
  star: '<svg viewBox="0 0 24 24"><path d="m12 4 2.4 5 5.4.6-4 3.7 1.1 5.4L12 16l-4.9 2.7 1.1-5.4-4-3.7 5.4-.6z"/></svg>',
  remove: '<svg viewBox="0 0 24 24"><path d="M7 7l10 10M17 7 7 17"/></svg>',
  folder: '<svg viewBox="0 0 24 24"><path d="M4 7a2 2 0 0 1 2-2h4l2 2h6a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2z"/></svg>',
};
export const launcherIcons = icons;

export interface DocItemText {
  folder: string;
  when: string;
  starred: boolean;
  starTitle: string;
  removeTitle: string;
}

function element<K extends keyof HTMLElementTagNameMap>(tag: K, className: string, text?: string): HTMLElementTagNameMap[K] {
  const node = document.createElement(tag);
  node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

/** A paper swatch holding a thumbnail when there is one. */
function paperPreview(background: string | undefined, thumb: string | undefined): HTMLElement {
  const paper = element('span', 'launcher-paper');
  paper.dataset.bg = background ?? 'paper';
  if (thumb?.startsWith('data:image/')) {
    const image = element('img', 'launcher-thumb');
    image.src = thumb;
    image.alt = '';
    image.draggable = false;
    paper.append(image);
  }
  return paper;
}

/** A drawing as a card or a row; the star and remove buttons carry data-item-star / data-item-remove. */
export function docItemElement(item: DocItem, text: DocItemText): HTMLElement {
  const root = element('div', 'launcher-item launcher-doc');
  root.tabIndex = -1;
  root.dataset.path = item.path;
  root.title = item.path;
  const star = element('button', `launcher-star${text.starred ? ' starred' : ''}`);
  star.innerHTML = icons.star;
  star.dataset.itemStar = '';
  star.title = text.starTitle;
  star.setAttribute('aria-pressed', String(text.starred));
  const name = element('span', 'launcher-doc-name', item.name);
  const meta = element('span', 'launcher-doc-meta');
  meta.append(element('span', 'launcher-doc-folder', text.folder), element('span', 'launcher-doc-when', text.when));
  const body = element('span', 'launcher-doc-text');
  body.append(name, meta);
  root.append(paperPreview(item.background, item.thumb), body, star);
  if (item.recent) {
    const remove = element('button', 'launcher-remove');
    remove.innerHTML = icons.remove;
    remove.dataset.itemRemove = '';
    remove.title = text.removeTitle;
    root.append(remove);
  }
  return root;
}

/** A template card: its preview on its paper, title and description. */
export function templateElement(template: Template, title: string, description: string): HTMLElement {
  const root = element('button', 'launcher-item launcher-template');
  root.dataset.template = template.id;
  const paper = element('span', 'launcher-paper launcher-template-preview');
  paper.dataset.bg = template.paper;
  for (const [name, value] of Object.entries(previewColours(template.paper, currentAppearance()))) paper.style.setProperty(name, value);
  paper.innerHTML = previewSvg(template);
  const body = element('span', 'launcher-doc-text');
  body.append(element('span', 'launcher-doc-name', title), element('span', 'launcher-template-desc', description));
  root.append(paper, body);
  return root;
}

/** A subfolder chip. */
export function folderChip(name: string, path: string): HTMLElement {
  const root = element('button', 'launcher-item launcher-chip');
  root.dataset.folder = path;
  root.innerHTML = icons.folder;
  root.append(element('span', '', name));
  return root;
}
