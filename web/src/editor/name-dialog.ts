// Asks for a name in a small modal dialog: Enter confirms, Escape or the backdrop cancels.
// Resolves with the trimmed name, or null when cancelled or left blank.
import { t } from './i18n';

export interface NameRequest {
  title: string;
  value: string;
  confirm: string;
}

function dialogElement(): HTMLDialogElement {
  const existing = document.getElementById('name-dialog') as HTMLDialogElement | null;
  if (existing) return existing;
  const dialog = document.createElement('dialog');
  dialog.id = 'name-dialog';
  // A document dialog: the action dispatcher and the page's keys stand still while it is open.
  dialog.className = 'document-dialog name-dialog';
  dialog.innerHTML = `
    <form method="dialog">
      <h2 class="name-dialog-title"></h2>
      <input class="name-dialog-input" maxlength="120" spellcheck="false" autocomplete="off">
      <div class="dialog-buttons">
        <span class="dialog-spacer"></span>
        <button value="cancel" class="button name-dialog-cancel" formnovalidate></button>
        <button value="ok" class="button primary name-dialog-ok"></button>
      </div>
    </form>`;
  dialog.addEventListener('click', (event) => {
    if (event.target === dialog) dialog.close('cancel');
  });
  // Enter confirms (the form's implicit submit would take the first button, Cancel).
  (dialog.querySelector('.name-dialog-input') as HTMLInputElement).addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' || event.isComposing) return;
    event.preventDefault();
    dialog.close('ok');
  });
  document.body.append(dialog);
  return dialog;
}

export function askName(request: NameRequest): Promise<string | null> {
  const dialog = dialogElement();
  if (dialog.open) return Promise.resolve(null);
  const input = dialog.querySelector('.name-dialog-input') as HTMLInputElement;
  (dialog.querySelector('.name-dialog-title') as HTMLElement).textContent = request.title.replace(/…$/, '');
  (dialog.querySelector('.name-dialog-cancel') as HTMLElement).textContent = t('sidebar.cancel');
  (dialog.querySelector('.name-dialog-ok') as HTMLElement).textContent = request.confirm;
  input.value = request.value;
  dialog.returnValue = 'cancel';
  return new Promise((resolve) => {
    dialog.addEventListener('close', () => resolve(dialog.returnValue === 'ok' && input.value.trim() ? input.value.trim() : null), { once: true });
    dialog.showModal();
    input.focus();
    input.select();
  });
}
