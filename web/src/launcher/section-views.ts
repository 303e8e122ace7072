// The pieces of the launcher's right side: section headings, document cards or rows, and the
// template gallery with its category pills.
import { CATEGORY_PILLS, type TemplateCategory, findTemplates } from '../templates/catalogue';
import { locale, t } from '../ui/i18n';
import { docItemElement, templateElement } from './items';
import { relativeTime } from './relative-time';
import { type DocItem, folderOf, homeShown } from './sections';

/** A section's heading, with a link button beside it when given. */
export function sectionTitle(body: HTMLElement, key: string, link?: { key: string; attribute: string }): void {
  const head = document.createElement('div');
  head.className = 'launcher-section-head';
  const title = document.createElement('h3');
  title.textContent = t(key);
  head.append(title);
  if (link) {
    const button = document.createElement('button');
    button.className = 'link-button';
    button.setAttribute(link.attribute, '');
    button.textContent = t(link.key) + (link.attribute === 'data-all-templates' ? ' →' : '');
    head.append(button);
  }
  body.append(head);
}

/** The document cards or rows of a section, or the text saying why there are none. */
export function docList(items: DocItem[], layout: string, emptyKey: string, starred: ReadonlySet<string>, home: string): HTMLElement {
  if (!items.length) {
    const empty = document.createElement('p');
    empty.className = 'launcher-empty';
    empty.textContent = t(emptyKey);
    return empty;
  }
  const now = Date.now();
  const list = document.createElement('div');
  list.className = `launcher-docs as-${layout}`;
  list.append(...items.map((item) => {
    const isStarred = starred.has(item.path);
    return docItemElement(item, {
      folder: homeShown(folderOf(item.path), home),
      when: item.openedAt ? relativeTime(item.openedAt, now, t, locale()) : '',
      starred: isStarred,
      starTitle: t(isStarred ? 'launcher.starRemove' : 'launcher.starAdd'),
      removeTitle: t('launcher.removeRecent'),
    });
  }));
  return list;
}

/** The template category pills and the templates of the category that match the filter. */
export function templateSection(category: TemplateCategory | 'all', filter: string): HTMLElement[] {
  const pills = document.createElement('div');
  pills.className = 'launcher-pills';
  pills.append(...CATEGORY_PILLS.map(({ id, key }) => {
    const pill = document.createElement('button');
    pill.className = `launcher-pill${id === category ? ' active' : ''}`;
    pill.dataset.category = id;
    pill.textContent = t(key);
    return pill;
  }));
  const found = findTemplates((key) => t(key), category, filter);
  if (!found.length) {
    const empty = document.createElement('p');
    empty.className = 'launcher-empty';
    empty.textContent = t('launcher.emptyTemplateFilter');
    return [pills, empty];
  }
  const grid = document.createElement('div');
  grid.className = 'launcher-templates';
  grid.append(...found.map((template) => templateElement(template, t(template.titleKey), t(template.descKey))));
  return [pills, grid];
}
