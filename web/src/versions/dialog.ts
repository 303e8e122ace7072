// The local version history dialog of the active drawing: its versions newest first, naming the
// current state, opening a copy in a new tab and deleting named versions. The whole visit is one
// page operation; results that arrive after the dialog was closed or reopened are discarded.
import { errorText } from '../ui/messages';
import { locale, t } from '../ui/i18n';
import type { Documents } from '../documents/lifecycle';
import { saveTab } from '../documents/saving';
import { newId } from '../model/ids';
import type { LocalVersions } from './local-versions';
import type { VersionRecord } from './store';

let visit = 0;

const element = <K extends keyof HTMLElementTagNameMap>(tag: K, className: string, text = ''): HTMLElementTagNameMap[K] => {
  const node = document.createElement(tag);
  node.className = className;
  if (text) node.textContent = text;
  return node;
};

/** The name of a copy: drawing name · label or date, with \, / and : replaced by "-". */
export const copyName = (drawing: string, version: VersionRecord, dateText: string): string =>
  `${drawing} · ${version.label || dateText}`.replace(/[\\/:]/g, '-');

const dateText = (time: number): string => new Date(time).toLocaleString(locale());

export async function openHistory(docs: Documents, versions: LocalVersions): Promise<void> {
  const tab = docs.active;
  if (tab?.kind !== 'canvas') return;
  if (!tab.path || !docs.idsOnDisk.has(tab.documentId)) {
    if (!(await saveTab(docs, tab, 'explicit')) || !tab.path) return;
  }
  const dialog = document.getElementById('history-dialog') as HTMLDialogElement;
  const current = ++visit;
  const live = () => current === visit && dialog.open;
  const { documentId, name: drawingName } = tab;

  const status = element('p', 'history-status');
  status.setAttribute('role', 'status');
  const list = element('ul', 'history-list');
  const field = element('input', 'history-name');
  field.placeholder = t('history.name');
  field.maxLength = 80;
  const mark = element('button', 'button primary', t('history.mark'));
  const close = element('button', 'icon-button small history-close');
  close.title = t('ui.close');
  close.innerHTML = '<svg viewBox="0 0 24 24"><path d="M7 7l10 10M17 7 7 17"/></svg>';
  const form = element('form', 'history-name-row');
  form.append(field, mark);
  const head = element('div', 'history-head');
  const title = element('h2', 'history-title', t('history.title'));
  title.id = 'history-title';
  head.append(title, close);
  dialog.replaceChildren(head, element('p', 'history-hint', t('history.hint')), form, list, status);
  const fail = (error: unknown) => live() && (status.textContent = errorText(error));

  const render = (records: VersionRecord[]) => {
    if (!live()) return;
    if (!records.length) {
      list.replaceChildren(element('li', 'history-empty', t('history.empty')));
      return;
    }
    list.replaceChildren(...records.map((record) => row(record)));
  };
  const refresh = () => versions.store().then((store) => store.list(documentId)).then(render, fail);

  const row = (record: VersionRecord): HTMLLIElement => {
    const item = element('li', 'history-item');
    item.dataset.versionId = record.id;
    const thumb = element('div', 'history-thumb');
    if (record.preview) {
      const image = element('img', '');
      image.src = record.preview;
      image.alt = '';
      thumb.append(image);
    }
    const text = element('div', 'history-text');
    text.append(element('span', 'history-label', record.label || t('history.auto')), element('span', 'history-date', dateText(record.time)));
    const open = element('button', 'button', t('history.open'));
    open.dataset.versionAction = 'open';
    open.addEventListener('click', () => void openCopy(record));
    item.append(thumb, text, open);
    if (record.label) {
      const remove = element('button', 'button', t('history.remove'));
      remove.dataset.versionAction = 'delete';
      remove.addEventListener('click', () => confirmDelete(item, record));
      item.append(remove);
    }
    return item;
  };

  const confirmDelete = (item: HTMLLIElement, record: VersionRecord) => {
    const question = element('div', 'history-confirm');
    const yes = element('button', 'button danger', t('history.remove'));
    yes.dataset.versionAction = 'confirm-delete';
    const no = element('button', 'button', t('unsaved.cancel'));
    question.append(element('span', '', t('history.confirm', { name: record.label })), no, yes);
    item.append(question);
    no.addEventListener('click', () => question.remove());
    yes.addEventListener('click', () => {
      yes.disabled = true;
      void versions.store().then((store) => store.remove(record.id)).then(refresh, fail);
    });
  };

  const openCopy = async (record: VersionRecord) => {
    try {
      const store = await versions.store();
      const value = JSON.parse(await store.content(record.id)) as Record<string, unknown>;
      if (!live()) return;
      await docs.openContent({ ...value, documentId: newId() }, {
        name: copyName(drawingName, record, dateText(record.time)), reusePristine: false, fit: true, revision: 1,
      });
      dialog.close();
    } catch (error) {
      fail(error);
    }
  };

  form.addEventListener('submit', (event) => {
    event.preventDefault();
    const label = field.value.trim();
    if (!label) return;
    if (docs.active?.documentId !== documentId) {
      status.textContent = t('history.reopen');
      return;
    }
    field.disabled = mark.disabled = true;
    const envelope = { ...docs.engine.snapshot(), documentId };
    versions
      .saveNamed(documentId, label, envelope, JSON.stringify(envelope))
      .then(() => {
        if (live()) field.value = '';
        return refresh();
      }, fail)
      .finally(() => {
        if (live()) field.disabled = mark.disabled = false;
      });
  });
  close.addEventListener('click', () => dialog.close());

  const closed = new Promise<void>((resolve) => dialog.addEventListener('close', () => resolve(), { once: true }));
  dialog.showModal();
  field.focus();
  void refresh();
  await closed;
  visit += current === visit ? 1 : 0;
}
