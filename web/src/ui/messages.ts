// The transient message line: a message replaces the previous one and hides 5500 ms after the last.
const shownFor = 5500;
let timer: number | undefined;

export function errorText(error: unknown): string {
  return typeof error === 'string' ? error : error instanceof Error ? error.message : String(error);
}

export function showMessage(text: string): void {
  const line = document.getElementById('message');
  if (!line) return;
  line.textContent = text;
  line.hidden = false;
  window.clearTimeout(timer);
  timer = window.setTimeout(() => (line.hidden = true), shownFor);
}
