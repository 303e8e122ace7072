// The launcher view: navigation (recent, starred, templates, linked folders) on the left; the
// chosen section with its filter, sort and layout on the right; keys to filter and move through it.
import { t, locale } from '../ui/i18n';
import { fileName } from '../documents/names';
import { QUICK_START, type Template, type TemplateCategory, templateById } from '../templates/catalogue';
import type { DrawingLists } from '../documents/drawing-lists';
import { ItemMenu } from './item-menu';
import { buildLauncherFrame } from './frame';
import { KeyboardHighlight } from './highlight';
import { folderChip, templateElement } from './items';
import { type DocItem, type FolderEntry, type SortOrder, folderItems, folderOf, homeShown, recentItems, starredItems, subfolders } from './sections';
import { LinkedFolders } from './linked-folders';
import { docList, sectionTitle, templateSection } from './section-views';

export interface LauncherHost {
  lists: DrawingLists;
  /** The home folder, shown as "~". */
  home: string;
  launcherView(): string;
  saveLauncherView(view: 'cards' | 'list'): void;
  /** Runs a document operation in the page's serial queue. */
  run(operation: () => Promise<unknown>): Promise<boolean>;
  dispatch(action: string): void;
  /** Opens a drawing; a failure to read the file rejects with `unreadable` set. */
  open(path: string): Promise<void>;
  startTemplate(template: Template): Promise<void>;
  invoke<T>(command: string, args?: Record<string, unknown>): Promise<T>;
  projectId(): string;
  setProjectId(id: string): void;
  defaultPaper(): string;
  /** Opens the sidebar with the tree expanded at a root. */
  openSidebar(root: string): void;
  refreshTree(): void;
  message(text: string): void;
  /** Closes the other menus of the page (tab menu, tree menu); true when one was open. */
  closeMenus(): boolean;
  closePanels(): boolean;
  askName(title: string, initial: string): Promise<string | null>;
}

type Section = { kind: 'recent' } | { kind: 'starred' } | { kind: 'templates' } | { kind: 'folder'; root: string; path: string };

export class Launcher {
  private section: Section = { kind: 'recent' };
  private filter = '';
  private sort: SortOrder = 'recent';
  private category: TemplateCategory | 'all' = 'all';
  private readonly highlight = new KeyboardHighlight();
  private readonly folders = new LinkedFolders(() => this.host, () => {
    const section = this.section;
    if (section.kind === 'folder' && !this.folders.roots.includes(section.root)) this.section = { kind: 'recent' };
    if (this.built) this.render();
  });
  /** The folder listing shown, and a counter that drops listings arriving after a newer request. */
  private listing: { path: string; entries: FolderEntry[] | null } | null = null;
  private listingRequest = 0;
  private readonly menu = new ItemMenu();
  private readonly root = document.getElementById('launcher') as HTMLElement;
  private built = false;

  constructor(private host: LauncherHost) {}

  /** Hands the launcher to a new host: the studio takes over the one the page showed first. */
  attach(host: LauncherHost): this {
    this.host = host;
    return this;
  }

  private get compare(): (a: string, b: string) => number {
    return new Intl.Collator(locale()).compare;
  }

  /** Builds the whole view afresh; showing the launcher anew (`fresh`) also clears the filter. */
  show(fresh = false): void {
    if (fresh) {
      this.filter = '';
      this.highlight.clear();
    }
    this.built = false;
    this.render();
    void this.folders.read();
  }

  private render(): void {
    if (!this.built) this.build();
    this.renderNav();
    this.renderBody();
  }

  private build(): void {
    this.built = true;
    buildLauncherFrame(this.root);
    const filter = this.filterField;
    filter.placeholder = t('launcher.filterPlaceholder');
    filter.value = this.filter;
    filter.addEventListener('input', () => {
      this.filter = filter.value;
      this.highlight.clear();
      this.renderBody();
    });
    this.root.querySelector('.launcher-shell')?.addEventListener('click', (event) => this.click(event as MouseEvent));
    this.root.querySelector('.launcher-shell')?.addEventListener('contextmenu', (event) => this.contextMenu(event as MouseEvent));
  }

  private get filterField(): HTMLInputElement {
    return this.root.querySelector('.launcher-filter') as HTMLInputElement;
  }

  // ---- left column ------------------------------------------------------------------------------

  private renderNav(): void {
    const count = (section: string, n: number) => ((this.root.querySelector(`[data-section="${section}"] .launcher-count`) as HTMLElement).textContent = String(n));
    count('recent', this.host.lists.recent().length);
    count('starred', this.host.lists.starred().length);
    for (const button of this.root.querySelectorAll<HTMLElement>('[data-section]'))
      button.classList.toggle('active', button.dataset.section === this.section.kind);
    const current = this.section.kind === 'folder' ? this.section.root : null;
    this.folders.render(this.root.querySelector('.launcher-folders') as HTMLElement, current);
  }

  /** Re-reads the linked folders (the workspace changed elsewhere). */
  refreshWorkspace(): void {
    if (this.built) void this.folders.read();
  }

  /** Links a folder chosen in the system's folder picker. */
  mount(): void {
    this.folders.mount();
  }

  // ---- right side -------------------------------------------------------------------------------

  private renderBody(): void {
    const section = this.section;
    const heading = this.root.querySelector('.launcher-heading') as HTMLElement;
    const subtitle = this.root.querySelector('.launcher-subtitle') as HTMLElement;
    const bar = this.root.querySelector('.launcher-folder-bar') as HTMLElement;
    const templates = section.kind === 'templates';
    (this.root.querySelector('.launcher-sort') as HTMLElement).hidden = templates;
    (this.root.querySelector('.launcher-layout') as HTMLElement).hidden = templates;
    for (const button of this.root.querySelectorAll<HTMLElement>('[data-sort]')) button.classList.toggle('active', button.dataset.sort === this.sort);
    const layout = this.host.launcherView() === 'list' ? 'list' : 'cards';
    for (const button of this.root.querySelectorAll<HTMLElement>('[data-layout]')) button.classList.toggle('active', button.dataset.layout === layout);
    bar.hidden = section.kind !== 'folder';
    const body = this.root.querySelector('.launcher-body') as HTMLElement;
    body.replaceChildren();
    if (section.kind === 'recent') {
      heading.textContent = t('launcher.navRecent');
      subtitle.textContent = t('launcher.subtitle');
      this.renderRecent(body, layout);
    } else if (section.kind === 'starred') {
      heading.textContent = t('launcher.navStarred');
      subtitle.textContent = t('launcher.starredSubtitle');
      this.renderDocs(body, layout, starredItems(this.host.lists.starred(), this.host.lists.recent(), this.filter, this.sort, this.compare),
        this.filter ? 'launcher.emptyStarredFilter' : 'launcher.emptyStarred');
    } else if (section.kind === 'templates') {
      heading.textContent = t('launcher.navTemplates');
      subtitle.textContent = t('launcher.templatesSubtitle');
      body.append(...templateSection(this.category, this.filter));
    } else {
      heading.textContent = fileName(section.path) || section.path;
      subtitle.textContent = homeShown(section.path, this.host.home);
      (bar.querySelector('[data-folder-back]') as HTMLElement).hidden = section.path === section.root;
      this.renderFolder(body, layout, section.path);
    }
    this.highlight.show(this.items());
  }

  private renderRecent(body: HTMLElement, layout: string): void {
    const recent = this.host.lists.recent();
    if (!this.filter) {
      sectionTitle(body, 'launcher.quickStart', { key: 'launcher.allTemplates', attribute: 'data-all-templates' });
      const grid = document.createElement('div');
      grid.className = 'launcher-templates quick';
      grid.append(...QUICK_START.map((template) => templateElement(template, t(template.titleKey), t(template.descKey))));
      body.append(grid);
    }
    sectionTitle(body, 'launcher.recentDrawings', !this.filter && recent.length ? { key: 'launcher.clearRecent', attribute: 'data-clear-recent' } : undefined);
    this.renderDocs(body, layout, recentItems(recent, this.filter, this.sort, this.compare), this.filter ? 'launcher.emptyRecentFilter' : 'launcher.emptyRecent');
  }

  private renderDocs(body: HTMLElement, layout: string, items: DocItem[], emptyKey: string): void {
    body.append(docList(items, layout, emptyKey, new Set(this.host.lists.starred()), this.host.home));
  }

  private renderFolder(body: HTMLElement, layout: string, path: string): void {
    const listing = this.listing?.path === path ? this.listing : null;
    if (!listing) {
      this.list(path);
      return;
    }
    const entries = listing.entries ?? [];
    const folders = subfolders(entries, this.filter, this.compare);
    if (folders.length) {
      const chips = document.createElement('div');
      chips.className = 'launcher-chips';
      chips.append(...folders.map((folder) => folderChip(folder.name, folder.path)));
      body.append(chips);
    }
    this.renderDocs(body, layout, folderItems(entries, this.host.lists.recent(), this.filter, this.sort, this.compare),
      this.filter ? 'launcher.emptyFolderFilter' : 'launcher.emptyFolder');
  }

  /** Lists a folder; a listing that arrives after another request is dropped. */
  private list(path: string): void {
    const request = ++this.listingRequest;
    this.host.invoke<FolderEntry[]>('list_folder', { path }).then(
      (entries) => entries,
      () => null,
    ).then((entries) => {
      if (request !== this.listingRequest) return;
      this.listing = { path, entries };
      if (this.section.kind === 'folder' && this.section.path === path) this.renderBody();
    });
  }

  private showSection(section: Section): void {
    this.section = section;
    this.highlight.clear();
    if (section.kind === 'folder') this.listing = null;
    this.menu.close();
    this.render();
  }

  // ---- input ------------------------------------------------------------------------------------

  private click(event: MouseEvent): void {
    const target = event.target as HTMLElement;
    const hit = (selector: string) => target.closest<HTMLElement>(selector);
    let found: HTMLElement | null;
    if ((found = hit('[data-launch]'))) return this.host.dispatch(found.dataset.launch ?? '');
    if ((found = hit('[data-section]'))) return this.showSection({ kind: found.dataset.section as 'recent' });
    if ((found = hit('[data-unmount]'))) return this.folders.confirmUnmount(found);
    if ((found = hit('[data-root]'))) return this.showSection({ kind: 'folder', root: found.dataset.root ?? '', path: found.dataset.root ?? '' });
    if (hit('[data-launcher-mount]')) return this.mount();
    if ((found = hit('[data-sort]'))) {
      this.sort = found.dataset.sort === 'name' ? 'name' : 'recent';
      return this.renderBody();
    }
    if ((found = hit('[data-layout]'))) {
      this.host.saveLauncherView(found.dataset.layout === 'list' ? 'list' : 'cards');
      return this.renderBody();
    }
    if ((found = hit('[data-category]'))) {
      this.category = found.dataset.category as TemplateCategory | 'all';
      this.highlight.clear();
      return this.renderBody();
    }
    if (hit('[data-all-templates]')) return this.showSection({ kind: 'templates' });
    if (hit('[data-clear-recent]')) {
      this.host.lists.clear();
      return this.render();
    }
    const folder = this.section.kind === 'folder' ? this.section : null;
    if (folder && hit('[data-folder-back]')) return this.showSection({ ...folder, path: folderOf(folder.path) });
    if (folder && hit('[data-folder-new]')) return this.newHere(folder.path);
    if (folder && hit('[data-folder-sidebar]')) return this.host.openSidebar(folder.root);
    if (folder && hit('[data-folder-reveal]')) return void this.host.run(() => this.host.invoke('reveal_file', { path: folder.path }));
    const doc = hit('.launcher-doc');
    if (doc && hit('[data-item-star]')) return this.toggleStar(doc.dataset.path ?? '');
    if (doc && hit('[data-item-remove]')) {
      this.host.lists.remove(doc.dataset.path ?? '');
      return this.render();
    }
    const item = hit('.launcher-item');
    if (item) this.activate(item);
  }

  private contextMenu(event: MouseEvent): void {
    const doc = (event.target as HTMLElement).closest<HTMLElement>('.launcher-doc');
    if (!doc) return;
    event.preventDefault();
    const path = doc.dataset.path ?? '';
    // Removing from the recent list is offered only where that list is shown.
    const recent = this.section.kind === 'recent' && this.host.lists.recent().some((entry) => entry.path === path);
    const starred = this.host.lists.isStarred(path);
    this.menu.open(event.clientX, event.clientY, [
      { label: t('launcher.ctxOpen'), run: () => this.openDrawing(path) },
      { label: t(starred ? 'launcher.starRemove' : 'launcher.starAdd'), run: () => this.toggleStar(path) },
      { label: t('launcher.ctxReveal'), run: () => void this.host.run(() => this.host.invoke('reveal_file', { path })) },
      {
        label: t('launcher.ctxCopyPath'),
        run: () => void navigator.clipboard.writeText(path).then(() => this.host.message(t('ui.pathCopied')), (error: unknown) => this.host.message(String(error))),
      },
      ...(recent ? [{ label: t('launcher.removeRecent'), run: () => {
        this.host.lists.remove(path);
        this.render();
      } }] : []),
    ]);
  }

  private toggleStar(path: string): void {
    this.host.lists.toggleStar(path);
    this.render();
  }

  private activate(item: HTMLElement): void {
    if (item.dataset.path) return this.openDrawing(item.dataset.path);
    if (item.dataset.folder && this.section.kind === 'folder') return this.showSection({ ...this.section, path: item.dataset.folder });
    const template = templateById(item.dataset.template ?? '');
    if (template) void this.host.run(() => this.host.startTemplate(template));
  }

  /** Opens a drawing; a recent drawing that cannot be read any more leaves the recent list. */
  openDrawing(path: string): void {
    void this.host.run(async () => {
      try {
        await this.host.open(path);
      } catch (error) {
        const unreadable = (error as { unreadable?: boolean } | null)?.unreadable === true;
        if (!unreadable || !this.host.lists.recent().some((entry) => entry.path === path)) throw error;
        this.host.lists.remove(path);
        this.render();
        throw t('launcher.missingFile');
      }
    });
  }

  private newHere(folder: string): void {
    void this.host.run(async () => {
      const name = await this.host.askName(t('launcher.newInFolder'), t('doc.untitled'));
      if (!name) return;
      const path = await this.host.invoke<string>('create_drawing_in_folder', { dirPath: folder, name, background: this.host.defaultPaper() });
      this.host.refreshTree();
      this.listing = null;
      await this.host.open(path);
    });
  }

  // ---- keys -------------------------------------------------------------------------------------

  private items(): HTMLElement[] {
    return [...this.root.querySelectorAll<HTMLElement>('.launcher-body .launcher-item')];
  }

  /** The launcher's keys; true when the key was used. `inField` tells whether another text field has focus. */
  handleKey(event: KeyboardEvent, inField: boolean): boolean {
    if (event.ctrlKey || event.metaKey || event.altKey) return false;
    const inFilter = event.target === this.filterField;
    if (event.key === 'Escape') {
      if (this.menu.close() || this.host.closeMenus()) return true;
      if (this.filter) {
        this.filter = this.filterField.value = '';
        this.highlight.clear();
        this.renderBody();
        return true;
      }
      return this.host.closePanels();
    }
    if (inField && !inFilter) return false;
    if (event.key === '/' && !inFilter) {
      this.filterField.focus();
      return true;
    }
    const items = this.items();
    if ((event.key === 'ArrowDown' || event.key === 'ArrowUp') && items.length) {
      this.highlight.move(event.key === 'ArrowDown' ? 1 : -1, items.length);
      this.highlight.show(items);
      return true;
    }
    if (event.key === 'Enter' && !event.isComposing) {
      const item = this.highlight.current(items) ?? (inFilter ? items[0] : undefined);
      if (!item) return false;
      this.activate(item);
      return true;
    }
    return false;
  }
}
