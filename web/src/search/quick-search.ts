// The quick search dialog: open tabs, drawings in the linked folders and commands, searched as the
// user types (160 ms after the last key), answers to older queries dropped.
import type { Dispatch } from '../ui/dispatch';
import { shortcutText, t } from '../ui/i18n';
import type { Documents } from '../documents/lifecycle';
import { errorText, showMessage } from '../ui/messages';
import { invoke } from '../native';
import { searchCommands } from './commands';
import { type SearchResult, searchResults } from './results';

export const SEARCH_DELAY_MS = 160;

const ICONS: Record<SearchResult['kind'], string> = {
  tab: '<svg viewBox="0 0 24 24"><rect x="3.5" y="5" width="17" height="14" rx="2"/><path d="M3.5 9h17"/></svg>',
  drawing: '<svg viewBox="0 0 24 24"><path d="M6 3.5h8.5L19 8v12.5H6z"/><path d="M14 3.5V8h5"/></svg>',
  command: '<svg viewBox="0 0 24 24"><path d="m7 8 4 4-4 4M13 16h4"/></svg>',
};

export class QuickSearch {
  private readonly dialog = document.getElementById('search-dialog') as HTMLDialogElement;
  private readonly input: HTMLInputElement;
  private readonly list: HTMLElement;
  private timer: number | undefined;
  /** Bumped by every search and by closing: only the latest search may show its answer. */
  private ticket = 0;
  private results: SearchResult[] = [];

  constructor(
    private readonly docs: Documents,
    private readonly dispatch: Dispatch,
    private readonly run: (operation: () => Promise<unknown>) => Promise<boolean>,
    private readonly roots: () => string[],
  ) {
    this.dialog.innerHTML = `
      <div class="search-box">
        <div class="search-field">
          <svg viewBox="0 0 24 24"><circle cx="11" cy="11" r="6"/><path d="m20 20-4.5-4.5"/></svg>
          <input class="search-input" type="text" spellcheck="false" autocomplete="off">
        </div>
        <div class="search-results" role="listbox"></div>
      </div>`;
    this.input = this.dialog.querySelector('.search-input') as HTMLInputElement;
    this.list = this.dialog.querySelector('.search-results') as HTMLElement;
    this.input.addEventListener('input', () => this.schedule());
    this.input.addEventListener('keydown', (event) => this.inputKey(event));
    this.list.addEventListener('keydown', (event) => this.listKey(event));
    // The dialog's own box fills nothing around the search box: a press there is outside it.
    this.dialog.addEventListener('click', (event) => {
      if (event.target === this.dialog) this.close();
    });
    this.dialog.addEventListener('close', () => this.stop());
  }

  get isOpen(): boolean {
    return this.dialog.open;
  }

  open(): void {
    this.stop();
    this.input.value = '';
    this.input.placeholder = t('search.placeholder');
    this.show([]);
    if (!this.dialog.open) this.dialog.showModal();
    this.input.focus();
  }

  close(): void {
    if (this.dialog.open) this.dialog.close();
  }

  /** An open search shows its results again in the new language. */
  refreshLanguage(): void {
    this.input.placeholder = t('search.placeholder');
    if (this.dialog.open && this.input.value) void this.search(this.input.value);
  }

  private stop(): void {
    window.clearTimeout(this.timer);
    this.timer = undefined;
    this.ticket += 1;
  }

  private schedule(): void {
    window.clearTimeout(this.timer);
    this.timer = window.setTimeout(() => {
      this.timer = undefined;
      void this.search(this.input.value);
    }, SEARCH_DELAY_MS);
  }

  private async search(query: string): Promise<void> {
    const ticket = ++this.ticket;
    let found: string[] = [];
    try {
      found = await invoke<string[]>('find_drawings', { id: '*', query });
    } catch (error) {
      showMessage(errorText(error));
    }
    if (ticket !== this.ticket || !this.dialog.open) return;
    const { strip } = this.docs;
    this.show(searchResults({
      query,
      tabs: strip.tabs.map((tab) => ({ id: tab.id, name: tab.name, path: tab.path, active: tab.id === strip.activeId })),
      found,
      roots: this.roots(),
      commands: searchCommands(t, shortcutText),
      onDrawing: this.docs.active?.kind === 'canvas',
      labels: { activeTab: t('search.activeTab'), openTab: t('search.openTab') },
    }), query);
  }

  private show(results: SearchResult[], query = ''): void {
    this.results = results;
    if (!results.length && query) {
      const empty = document.createElement('div');
      empty.className = 'search-empty';
      empty.textContent = t('search.empty');
      return void this.list.replaceChildren(empty);
    }
    this.list.replaceChildren(...results.map((result, index) => {
      const button = document.createElement('button');
      button.className = `search-result ${result.kind}`;
      button.setAttribute('role', 'option');
      button.innerHTML = `${ICONS[result.kind]}<span class="search-text"><span class="search-title"></span><span class="search-subtitle"></span></span>`;
      (button.querySelector('.search-title') as HTMLElement).textContent = result.title;
      (button.querySelector('.search-subtitle') as HTMLElement).textContent = result.subtitle;
      button.addEventListener('click', () => this.activate(index));
      return button;
    }));
  }

  private async inputKey(event: KeyboardEvent): Promise<void> {
    if (event.isComposing) return;
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      this.focusResult(event.key === 'ArrowDown' ? 0 : this.results.length - 1);
    } else if (event.key === 'Enter') {
      event.preventDefault();
      // A query typed faster than the delay is searched now rather than answered with stale results.
      if (this.timer !== undefined) {
        this.stop();
        await this.search(this.input.value);
      }
      if (this.results.length) this.activate(0);
    }
  }

  private listKey(event: KeyboardEvent): void {
    if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
    event.preventDefault();
    const buttons = [...this.list.querySelectorAll<HTMLButtonElement>('.search-result')];
    const at = buttons.indexOf(document.activeElement as HTMLButtonElement);
    this.focusResult(at + (event.key === 'ArrowDown' ? 1 : -1));
  }

  private focusResult(index: number): void {
    const buttons = this.list.querySelectorAll<HTMLButtonElement>('.search-result');
    if (!buttons.length) return;
    buttons[(index + buttons.length) % buttons.length]?.focus();
  }

  /** Closes the dialog, then carries out the result. */
  private activate(index: number): void {
    const result = this.results[index];
    this.close();
    if (!result) return;
    if (result.kind === 'command') return this.dispatch(result.action);
    if (result.kind === 'drawing') return void this.run(() => this.docs.open(result.path));
    const tab = this.docs.strip.find(result.id);
    if (tab) void this.run(() => this.docs.activate(tab));
  }
}
