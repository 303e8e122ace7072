// The canvas's context menu: built from the described actions for what is selected, opened at the
// pointer and kept 10 pixels inside the window, keyboard-focusable (↑ ↓ cycle), closed by a choice,
// Escape or a press outside it. A press on the canvas that closes it goes no further.
import type { CanvasEngine } from '../engine/engine';
import { isNode } from '../flow/nodes';
import { type ActionState, CANVAS_ACTIONS, menuEntries } from './canvas-actions';
import type { Dispatch } from '../ui/dispatch';
import { shortcutText, t } from '../ui/i18n';
import { cycleMenuFocus, placeMenu } from '../ui/popup-menu';

/** What the menu's entries go by: the selection, the clipboard and a single decision's free ports. */
export function actionState(engine: CanvasEngine): ActionState {
  const { selection, hasClipboard } = engine.selection.operations;
  const [only] = selection;
  const free = (anchor: 1 | 2) => selection.length === 1 && isNode(only) && engine.flow.flowBranchLabel(only, anchor) !== null;
  return { selection, clipboard: hasClipboard, branchFree: { yes: free(2), no: free(1) } };
}

export class ContextMenu {
  private readonly menu = document.getElementById('context-menu') as HTMLElement;

  constructor(
    private readonly engine: CanvasEngine,
    private readonly dispatch: Dispatch,
    private readonly canOpen: () => boolean,
    private readonly closePanels: () => void,
  ) {
    const area = document.getElementById('paper') as HTMLElement;
    // The canvas library stops the browser's event; it passes it on as its own.
    engine.canvas.on('contextmenu', ({ e }) => this.open(e as MouseEvent));
    this.menu.addEventListener('click', (event) => {
      const button = (event.target as HTMLElement).closest<HTMLButtonElement>('button[data-menu-action]');
      if (!button || button.disabled) return;
      this.close();
      this.dispatch(button.dataset.menuAction ?? '');
    });
    this.menu.addEventListener('keydown', (event) => cycleMenuFocus(this.menu, event));
    document.addEventListener('pointerdown', (event) => {
      if (this.menu.hidden || this.menu.contains(event.target as Node)) return;
      this.close();
      if (area.contains(event.target as Node)) {
        event.preventDefault();
        event.stopPropagation();
      }
    }, { capture: true });
  }

  get isOpen(): boolean {
    return !this.menu.hidden;
  }

  private state(): ActionState {
    return actionState(this.engine);
  }

  private open(event: MouseEvent): void {
    event.preventDefault();
    if (!this.canOpen()) return;
    const canvas = this.engine.canvas;
    const found = canvas.findTarget(event).target;
    // A connector's label stands for its connector.
    const target = this.engine.flow.connectorOfLabel(found) ?? found;
    const operations = this.engine.selection.operations;
    if (target && target !== canvas.getActiveObject() && !operations.selection.includes(target)) operations.selectObjects([target]);
    this.closePanels();
    const state = this.state();
    const entries = menuEntries(state).filter((action) => this.dispatch.has(action));
    this.menu.replaceChildren(...entries.map((action) => this.item(action, state)));
    placeMenu(this.menu, event);
  }

  private item(action: string, state: ActionState): HTMLButtonElement {
    const entry = CANVAS_ACTIONS[action];
    const button = document.createElement('button');
    button.setAttribute('role', 'menuitem');
    button.dataset.menuAction = action;
    button.disabled = entry?.enabled ? !entry.enabled(state) : false;
    const label = document.createElement('span');
    label.textContent = t(entry?.label ?? action);
    button.append(label);
    const keys = typeof entry?.keys === 'function' ? entry.keys(state) : entry?.keys;
    if (keys) {
      const kbd = document.createElement('kbd');
      kbd.textContent = shortcutText(keys);
      button.append(kbd);
    }
    return button;
  }

  /** Closes the menu; true when it was open. */
  close(): boolean {
    const wasOpen = !this.menu.hidden;
    this.menu.hidden = true;
    return wasOpen;
  }
}
