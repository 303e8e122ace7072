// The tree's right-click menu: its items run their action after the menu closes; Escape, a choice
// or a press outside closes it.
import { cycleMenuFocus, placeMenu } from '../ui/popup-menu';

export type MenuItem = [label: string, action: () => void];

export class TreeMenu {
  private actions: (() => void)[] = [];

  constructor(private readonly menu: HTMLElement) {
    menu.addEventListener('click', (event) => {
      const button = (event.target as HTMLElement).closest<HTMLButtonElement>('button[data-item]');
      if (!button) return;
      const action = this.actions[Number(button.dataset.item)];
      this.close();
      action?.();
    });
    menu.addEventListener('keydown', (event) => cycleMenuFocus(menu, event));
    document.addEventListener('pointerdown', (event) => {
      if (!menu.hidden && !menu.contains(event.target as Node)) this.close();
    }, { capture: true });
  }

  show(event: MouseEvent, items: MenuItem[]): void {
    this.actions = items.map(([, action]) => action);
    this.menu.replaceChildren(...items.map(([label], index) => {
      const button = document.createElement('button');
      button.setAttribute('role', 'menuitem');
      button.dataset.item = String(index);
      button.textContent = label;
      return button;
    }));
    placeMenu(this.menu, event);
  }

  /** Closes the menu; true when it was open. */
  close(): boolean {
    const wasOpen = !this.menu.hidden;
    this.menu.hidden = true;
    return wasOpen;
  }
}
