// In-place rename of the active drawing through the document name in the top bar.
import type { Documents } from '../documents/lifecycle';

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
    if (commit && tab?.kind === 'canvas') void run(() => docs.rename(tab, input.value));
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
