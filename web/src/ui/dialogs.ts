// The unsaved-changes dialog: modal, one request at a time (a second one answers Cancel at once),
// Cancel on the backdrop or Escape, focus starting on Save.
import { t } from './i18n';

export type UnsavedAnswer = 'save' | 'discard' | 'cancel';

export function askUnsaved(kind: { name: string } | { count: number }): Promise<UnsavedAnswer> {
  const dialog = document.getElementById('unsaved-dialog') as HTMLDialogElement | null;
  if (!dialog || dialog.open) return Promise.resolve('cancel');
  (document.getElementById('search-dialog') as HTMLDialogElement | null)?.close();
  const single = 'name' in kind;
  const text = (id: string, value: string) => ((document.getElementById(id) as HTMLElement).textContent = value);
  text('unsaved-title', single ? t('unsaved.singleTitle', { name: kind.name }) : t('unsaved.multiTitle', { count: kind.count }));
  text('unsaved-text', t(single ? 'unsaved.singleDesc' : 'unsaved.multiDesc'));
  text('unsaved-save', t(single ? 'unsaved.save' : 'unsaved.saveAll'));
  text('unsaved-discard', t(single ? 'unsaved.discard' : 'unsaved.discardAll'));
  text('unsaved-cancel', t('unsaved.cancel'));
  dialog.returnValue = 'cancel';
  return new Promise((resolve) => {
    const onBackdrop = (event: MouseEvent) => {
      if (event.target === dialog) dialog.close('cancel');
    };
    dialog.addEventListener('click', onBackdrop);
    dialog.addEventListener(
      'close',
      () => {
        dialog.removeEventListener('click', onBackdrop);
        const answer = dialog.returnValue;
        resolve(answer === 'save' || answer === 'discard' ? answer : 'cancel');
      },
      { once: true },
    );
    dialog.showModal();
    document.getElementById('unsaved-save')?.focus();
  });
}

export const documentDialogOpen = (): boolean =>
  [...document.querySelectorAll<HTMLDialogElement>('dialog.document-dialog')].some((dialog) => dialog.open);
