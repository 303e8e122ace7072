// The menu of a launcher document (right-click): open, star, reveal, copy path, remove from recent.
const MARGIN = 8;

export interface MenuEntry {
  label: string;
  run: () => void;
}

export class ItemMenu {
  private readonly menu = document.getElementById('launcher-menu') as HTMLElement;

  constructor() {
    document.addEventListener('pointerdown', (event) => {
      if (!this.menu.hidden && !this.menu.contains(event.target as Node)) this.close();
    }, { capture: true });
  }

  open(x: number, y: number, entries: MenuEntry[]): void {
    this.menu.replaceChildren(...entries.map(({ label, run }) => {
      const button = document.createElement('button');
      button.setAttribute('role', 'menuitem');
      button.textContent = label;
      button.addEventListener('click', () => {
        this.close();
        run();
      });
      return button;
    }));
    this.menu.hidden = false;
    const left = Math.max(MARGIN, Math.min(x, innerWidth - this.menu.offsetWidth - MARGIN));
    const top = Math.max(MARGIN, Math.min(y, innerHeight - this.menu.offsetHeight - MARGIN));
    Object.assign(this.menu.style, { left: `${left}px`, top: `${top}px` });
    (this.menu.firstElementChild as HTMLElement | null)?.focus();
  }

  /** Closes the menu; true when it was open. */
  close(): boolean {
    const wasOpen = !this.menu.hidden;
    this.menu.hidden = true;
    return wasOpen;
  }
}
