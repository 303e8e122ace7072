// The tab strip on screen: one element per tab, close buttons, middle click and the tab menu.
import { invoke } from '../native';
import { t } from '../ui/i18n';
import type { Documents } from './lifecycle';
import { type Tab, isDirty } from './tabs';

type Run = (operation: () => Promise<unknown>) => void;

const homeIcon = '<svg viewBox="0 0 24 24"><path d="M4 11.5 12 5l8 6.5V19a1 1 0 0 1-1 1h-4.5v-5h-5v5H5a1 1 0 0 1-1-1z"/></svg>';
const closeIcon = '<svg viewBox="0 0 24 24"><path d="M7 7l10 10M17 7 7 17"/></svg>';

/** A tab's element as the strip shows it, before the strip wires its clicks. */
export function tabElement(tab: Tab, active: boolean, closable: boolean): HTMLElement {
  const item = document.createElement('div');
  item.className = `tab tab-${tab.kind}`;
  item.id = `tab-button-${tab.id}`;
  item.dataset.tabId = tab.id;
  item.setAttribute('role', 'tab');
  item.setAttribute('aria-selected', String(active));
  item.classList.toggle('active', active);
  item.classList.toggle('dirty', isDirty(tab));
  item.classList.toggle('error', tab.autoBlocked);
  item.title = tab.path ?? tab.name;
  const label = document.createElement('span');
  label.className = 'tab-label';
  label.textContent = tab.kind === 'launcher' ? t('tabs.launcher') : tab.name;
  if (tab.kind === 'launcher') item.insertAdjacentHTML('afterbegin', homeIcon);
  item.append(label);
  if (closable) {
    const close = document.createElement('button');
    close.className = 'tab-close';
    close.title = `${t('tabs.close')} (Ctrl+W)`;
    close.innerHTML = closeIcon;
    item.append(close);
  }
  return item;
}

export class TabView {
  private menuTab: Tab | undefined;
  private shown: { tabs: Tab[]; key: string } | null = null;

  constructor(
    private readonly docs: Documents,
    private readonly run: Run,
    private readonly isBusy: () => boolean,
  ) {
    const menu = document.getElementById('tab-menu') as HTMLElement;
    menu.addEventListener('click', (event) => {
      const command = (event.target as HTMLElement).closest<HTMLElement>('[data-tab-command]')?.dataset.tabCommand;
      const tab = this.menuTab;
      this.closeMenu();
      if (!command || !tab) return;
      if (command === 'close') this.run(() => this.docs.close(tab));
      if (command === 'close-others') this.run(() => this.docs.closeOthers(tab));
      if (command === 'close-right') this.run(() => this.docs.closeRight(tab));
      if (command === 'reveal' && tab.path) this.run(() => invoke('reveal_file', { path: tab.path }));
    });
    document.addEventListener('pointerdown', (event) => {
      if (!menu.hidden && !menu.contains(event.target as Node)) this.closeMenu();
    });
  }

  render(): void {
    const list = document.getElementById('tab-list') as HTMLElement;
    const { strip } = this.docs;
    // Every committed change asks for a render (each pan step too); rebuild only what looks different.
    const key = JSON.stringify([t('tabs.launcher'), strip.activeId,
      strip.tabs.map((tab) => [tab.name, tab.path, isDirty(tab), tab.autoBlocked, strip.canClose(tab)])]);
    if (this.shown?.key === key && this.shown.tabs.length === strip.tabs.length && strip.tabs.every((tab, i) => tab === this.shown?.tabs[i])) return;
    this.shown = { tabs: [...strip.tabs], key };
    list.replaceChildren(
      ...strip.tabs.map((tab) => {
        const item = tabElement(tab, tab.id === strip.activeId, strip.canClose(tab));
        item.querySelector('.tab-close')?.addEventListener('click', (event) => {
          event.stopPropagation();
          this.run(() => this.docs.close(tab));
        });
        item.addEventListener('click', () => this.run(() => this.docs.activate(tab)));
        item.addEventListener('auxclick', (event) => {
          if (event.button === 1 && strip.canClose(tab)) this.run(() => this.docs.close(tab));
        });
        item.addEventListener('mousedown', (event) => event.button === 1 && event.preventDefault());
        item.addEventListener('contextmenu', (event) => {
          event.preventDefault();
          if (!this.isBusy()) this.openMenu(tab, event.clientX, event.clientY);
        });
        return item;
      }),
    );
    list.querySelector('.tab.active')?.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  }

  private openMenu(tab: Tab, x: number, y: number): void {
    const menu = document.getElementById('tab-menu') as HTMLElement;
    const { tabs } = this.docs.strip;
    const set = (command: string, disabled: boolean, hidden = false) => {
      const button = menu.querySelector<HTMLButtonElement>(`[data-tab-command="${command}"]`) as HTMLButtonElement;
      button.disabled = disabled;
      button.hidden = hidden;
    };
    set('close', !this.docs.strip.canClose(tab));
    set('close-others', tabs.length < 2);
    set('close-right', tabs[tabs.length - 1] === tab);
    set('reveal', false, !tab.path);
    (menu.querySelector('hr') as HTMLElement).hidden = !tab.path;
    this.menuTab = tab;
    menu.hidden = false;
    const { innerWidth, innerHeight } = window;
    menu.style.left = `${Math.min(x, innerWidth - menu.offsetWidth - 8)}px`;
    menu.style.top = `${Math.min(y, innerHeight - menu.offsetHeight - 8)}px`;
  }

  /** Closes the tab menu; true when it was open. */
  closeMenu(): boolean {
    const menu = document.getElementById('tab-menu') as HTMLElement;
    const wasOpen = !menu.hidden;
    menu.hidden = true;
    this.menuTab = undefined;
    return wasOpen;
  }
}
