// Whether an input method is composing text somewhere in the page: keys and menu accelerators
// then belong to the composition.
let composing = false;
let watching = false;

export function composingText(): boolean {
  if (!watching && typeof document !== 'undefined') {
    watching = true;
    document.addEventListener('compositionstart', () => (composing = true), true);
    document.addEventListener('compositionend', () => (composing = false), true);
  }
  return composing;
}
