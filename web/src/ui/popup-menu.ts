// What every pop-up menu of the page shares: opened at the pointer and kept inside the window,
// ↑ ↓ cycling the focus through its enabled items.
const MARGIN = 10;

/** Shows a menu at the pointer, kept 10 pixels inside the window, and focuses its first item. */
export function placeMenu(menu: HTMLElement, event: MouseEvent): void {
  menu.hidden = false;
  const { innerWidth, innerHeight } = window;
  const left = Math.max(MARGIN, Math.min(event.clientX, innerWidth - menu.offsetWidth - MARGIN));
  const top = Math.max(MARGIN, Math.min(event.clientY, innerHeight - menu.offsetHeight - MARGIN));
  Object.assign(menu.style, { left: `${left}px`, top: `${top}px` });
  enabledItems(menu)[0]?.focus();
}

const enabledItems = (menu: HTMLElement) => [...menu.querySelectorAll<HTMLButtonElement>('button')].filter((b) => !b.disabled);

/** ↑ and ↓ move the focus through the menu's items, wrapping. */
export function cycleMenuFocus(menu: HTMLElement, event: KeyboardEvent): void {
  if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
  event.preventDefault();
  event.stopPropagation();
  const buttons = enabledItems(menu);
  if (!buttons.length) return;
  const at = buttons.indexOf(document.activeElement as HTMLButtonElement);
  const step = event.key === 'ArrowDown' ? 1 : -1;
  buttons[(at + step + buttons.length) % buttons.length]?.focus();
}
