// The editor page.
import { hasNative, listen } from '../native';

const message = document.getElementById('message');

function showMessage(text: string): void {
  if (!message) return;
  message.textContent = text;
  message.hidden = false;
  window.setTimeout(() => (message.hidden = true), 5500);
}

if (hasNative()) {
  listen<string>('file-menu', (id) => document.body.setAttribute('data-last-menu', id));
  listen<[string[], number, number]>('files-dropped', ([paths]) => {
    if (paths.length) showMessage(paths.join(', '));
  });
}
