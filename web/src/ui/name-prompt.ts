// A small modal that asks for a name: Enter or OK answers the trimmed text, Escape, Cancel or the
// backdrop answer null. Built on first use so the page markup stays as it is.
import { t } from './i18n';

let dialog: HTMLDialogElement | null = null;

function build(): HTMLDialogElement {
  const element = document.createElement('dialog');
  element.id = 'name-dialog';
  element.className = 'document-dialog name-dialog';
  element.innerHTML = `<form method="dialog">
    <label class="name-dialog-title" for="name-dialog-input"></label>
    <input id="name-dialog-input" type="text" autocomplete="off" spellcheck="false">
    <div class="dialog-buttons"><span class="dialog-spacer"></span>
      <button value="cancel" class="button name-dialog-cancel"></button><button value="ok" class="button primary name-dialog-ok"></button>
    </div></form>`;
  element.addEventListener('click', (event) => event.target === element && element.close('cancel'));
  // Enter answers OK even though Cancel comes first in the form.
  (element.querySelector('input') as HTMLInputElement).addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' || event.isComposing) return;
    event.preventDefault();
    element.close('ok');
  });
  document.body.append(element);
  return element;
}

/** `confirm` labels the OK button ("Create" unless given). */
export function askName(title: string, initial: string, confirm = t('sidebar.create')): Promise<string | null> {
  dialog ??= build();
  const box = dialog;
  if (box.open) return Promise.resolve(null);
  const input = box.querySelector('input') as HTMLInputElement;
  (box.querySelector('.name-dialog-title') as HTMLElement).textContent = title;
  (box.querySelector('.name-dialog-cancel') as HTMLElement).textContent = t('sidebar.cancel');
  (box.querySelector('.name-dialog-ok') as HTMLElement).textContent = confirm;
  input.value = initial;
  box.returnValue = 'cancel';
  return new Promise((resolve) => {
    box.addEventListener('close', () => {
      const name = input.value.trim();
      resolve(box.returnValue === 'ok' && name ? name : null);
    }, { once: true });
    box.showModal();
    input.focus();
    input.select();
  });
}
