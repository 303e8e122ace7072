// In-place rename of the active drawing through the document name in the top bar.
import type { Documents } from '../documents/lifecycle';
import { t } from '../ui/i18n';

/** A name that stays a file name in its folder: no separator and no way up. */
export const acceptableName = (name: string): boolean => !/[/\\]|\.\./.test(name.trim());

export function setupRename(docs: Documents, run: (operation: () => Promise<unknown>) => Promise<boolean>, idle: () => boolean): void {
  const label = document.getElementById('filename') as HTMLElement;
  const input = document.getElementById('filename-input') as HTMLInputElement;
  let editing = false;
  const finish = (commit: boolean) => {
    if (!editing) return;
    editing = false;
    input.hidden = true;
    label.hidden = false;
    const tab = docs.active;
    if (!commit || tab?.kind !== 'canvas') return;
    const name = input.value;
    void run(async () => {
      // Refused here, the name never becomes a save dialog's suggestion.
      if (!acceptableName(name)) throw t('doc.invalidName');
      await docs.rename(tab, name);
    });
  };
  label.addEventListener('dblclick', () => {
    const tab = docs.active;
    if (!idle() || tab?.kind !== 'canvas') return;
    editing = true;
    input.value = tab.name;
    label.hidden = true;
    input.hidden = false;
    input.focus();
    input.select();
  });
  input.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') finish(true);
    if (event.key === 'Escape') finish(false);
    event.stopPropagation();
  });
  input.addEventListener('blur', () => finish(true));
}
