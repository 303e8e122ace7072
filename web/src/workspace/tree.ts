// The workspace tree in the sidebar: the linked folders of every project, listed lazily as the user
// opens them, with the drawings open in tabs marked and the inline and right-click actions.
import { t } from '../ui/i18n';
import type { Documents } from '../documents/lifecycle';
import { errorText, showMessage } from '../ui/messages';
import { isDirty } from '../documents/tabs';
import { invoke } from '../native';
import { RemovalConfirm, CONFIRM_WINDOW_MS } from './removal';
import {
  type Entry, type Project, baseName, currentProject, drawingLabel, emptyKey, expandedKey, folderOpen, rowMarks, unionRoots,
  visibleEntries,
} from './rules';
import { TreeMenu } from './tree-menu';
import { type FolderActions, folderActions } from './folder-actions';
import { showProjectName } from './project-name';

const FILTER_PAUSE_MS = 150;

const ICONS = {
  chevron: '<svg class="tree-chevron" viewBox="0 0 24 24"><path d="m9 6 6 6-6 6"/></svg>',
  folder: '<svg class="tree-icon" viewBox="0 0 24 24"><path d="M4 7a2 2 0 0 1 2-2h4l2 2h6a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2z"/></svg>',
  drawing: '<svg class="tree-icon" viewBox="0 0 24 24"><path d="M6 3.5h8.5L19 8v12.5H6z"/><path d="M14 3.5V8h5"/></svg>',
  newDrawing: '<svg viewBox="0 0 24 24"><path d="M6 3.5h8.5L19 8v12.5H6z"/><path d="M12.5 11v6M9.5 14h6"/></svg>',
  newFolder: '<svg viewBox="0 0 24 24"><path d="M4 7a2 2 0 0 1 2-2h4l2 2h6a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2z"/><path d="M12 10.5v5M9.5 13h5"/></svg>',
  remove: '<svg viewBox="0 0 24 24"><path d="M7 7l10 10M17 7 7 17"/></svg>',
};

export class WorkspaceTree {
  private projects: Project[] = [];
  private filter = '';
  /** Bumped by every full render: listings that arrive for an older one are dropped. */
  private generation = 0;
  private readonly removal = new RemovalConfirm();
  /** A failed removal's error, shown in place of that folder's contents until the next refresh. */
  private readonly unmountErrors = new Map<string, string>();
  private readonly listings = new Map<string, Promise<Entry[]>>();
  private readonly menu: TreeMenu;
  private readonly actions: FolderActions;

  constructor(
    private readonly docs: Documents,
    run: (operation: () => Promise<unknown>) => Promise<boolean>,
    /** The tree linked or unlinked a folder: whoever else shows the folders reads them again. */
    private readonly workspaceChanged: () => void = () => {},
    private readonly container = document.getElementById('library-tree') as HTMLElement,
  ) {
    this.menu = new TreeMenu(document.getElementById('tree-menu') as HTMLElement);
    this.actions = folderActions(docs, run, {
      expand: (path) => this.remember(path, true),
      refresh: () => this.refresh(),
      closeSidebar: () => closeUnpinnedSidebar(),
    });
    const filter = document.getElementById('library-filter') as HTMLInputElement;
    // Typing renders once the keys pause, and folders are listed once per filter session.
    let typing: ReturnType<typeof setTimeout> | undefined;
    filter.addEventListener('input', () => {
      clearTimeout(typing);
      typing = setTimeout(() => {
        this.filter = filter.value;
        if (!this.filtering) this.listings.clear();
        void this.render();
      }, FILTER_PAUSE_MS);
    });
    filter.addEventListener('keydown', (event) => {
      if (event.key !== 'Escape' || !filter.value) return;
      // Escape clears the filter first; with nothing to clear it closes the sidebar as usual.
      event.stopPropagation();
      clearTimeout(typing);
      filter.value = this.filter = '';
      this.listings.clear();
      void this.render();
    });
    document.getElementById('tree-refresh')?.addEventListener('click', () => this.refreshWithNotice());
  }

  /** Reads the folders again and says so. */
  refreshWithNotice(): void {
    void this.refresh().then(() => showMessage(t('tree.refreshed')));
  }

  /** Every linked folder the tree shows. */
  get roots(): string[] {
    return unionRoots(this.projects);
  }

  /** Reads the workspace again (selecting `projectId` when given) and re-renders. */
  async refresh(projectId: string | null = null): Promise<void> {
    if (projectId) this.docs.projectId = projectId;
    try {
      this.setProjects(await invoke<Project[]>('workspace', { action: 'read', id: this.docs.projectId, value: '' }));
    } catch (error) {
      showMessage(errorText(error));
    }
    this.unmountErrors.clear();
    this.listings.clear();
    await this.render();
  }

  private setProjects(projects: Project[]): void {
    this.projects = projects;
    const project = currentProject(projects, this.docs.projectId);
    this.docs.projectId = project.id;
    showProjectName(project);
  }

  /** Texts follow a language change. */
  refreshLanguage(): void {
    showProjectName(currentProject(this.projects, this.docs.projectId));
    void this.render();
  }

  /** Opens the sidebar with a root folder open (the launcher's Sidebar button). */
  showRoot(root: string): void {
    this.remember(root, true);
    document.getElementById('studio')?.classList.add('sidebar-open');
    void this.render();
  }

  closeMenu(): boolean {
    return this.menu.close();
  }

  /** Marks the rows of drawings open in tabs, those with unsaved changes and the active one. */
  markTabs(): void {
    const tabs = this.docs.strip.canvasTabs.map((tab) => ({ path: tab.path, dirty: isDirty(tab), active: tab.id === this.docs.strip.activeId }));
    for (const row of this.container.querySelectorAll<HTMLElement>('.tree-drawing')) {
      const marks = rowMarks(row.dataset.path ?? '', tabs);
      row.classList.toggle('open', marks.open);
      row.classList.toggle('dirty', marks.dirty);
      row.classList.toggle('active', marks.active);
      row.setAttribute('aria-current', String(marks.active));
    }
  }

  private get filtering(): boolean {
    return this.filter.trim() !== '';
  }

  async render(): Promise<void> {
    const generation = ++this.generation;
    const roots = unionRoots(this.projects);
    const nodes = roots.length
      ? await Promise.all(roots.map((root) => this.folderNode(root, baseName(root), 0, true, generation)))
      : [this.addFolderButton()];
    if (generation !== this.generation) return;
    const heading = document.createElement('div');
    heading.className = 'tree-heading';
    heading.textContent = t('sidebar.section');
    this.container.replaceChildren(heading, ...nodes);
    this.markTabs();
  }

  private addFolderButton(): HTMLElement {
    const button = document.createElement('button');
    button.className = 'button tree-add-folder';
    button.textContent = t('tree.addFolder');
    button.addEventListener('click', () => void this.mount());
    return button;
  }

  /** Asks for a folder and adds it to the project. */
  async mount(): Promise<void> {
    try {
      this.setProjects(await invoke<Project[]>('workspace', { action: 'mount', id: this.docs.projectId, value: '' }));
      this.workspaceChanged();
    } catch (error) {
      showMessage(errorText(error));
    }
    await this.render();
  }

  private async unmount(root: string): Promise<void> {
    try {
      this.setProjects(await invoke<Project[]>('workspace', { action: 'unmount', id: this.docs.projectId, value: root }));
      this.unmountErrors.delete(root);
      this.workspaceChanged();
    } catch (error) {
      this.unmountErrors.set(root, errorText(error));
    }
    await this.render();
  }

  private remember(path: string, open: boolean): void {
    if (!this.filtering) localStorage.setItem(expandedKey(this.docs.projectId, path), open ? 'yes' : 'no');
  }

  private isOpen(path: string, isRoot: boolean): boolean {
    return folderOpen(localStorage.getItem(expandedKey(this.docs.projectId, path)), isRoot, this.filtering);
  }

  /** A folder with its row and, when open, its listed contents. */
  private async folderNode(path: string, name: string, depth: number, isRoot: boolean, generation: number): Promise<HTMLElement> {
    const node = document.createElement('div');
    node.className = 'tree-folder';
    node.dataset.path = path;
    const row = document.createElement('div');
    row.className = 'tree-row tree-folder-row';
    row.style.setProperty('--depth', String(depth));
    row.title = path;
    row.setAttribute('role', 'treeitem');
    row.innerHTML = `${ICONS.chevron}${ICONS.folder}<span class="tree-name"></span><span class="tree-inline"></span>`;
    (row.querySelector('.tree-name') as HTMLElement).textContent = name;
    const inline = row.querySelector('.tree-inline') as HTMLElement;
    inline.append(
      this.inlineButton('tree-new-drawing', ICONS.newDrawing, t('tree.newDrawing'), () => void this.actions.newDrawing(path)),
      this.inlineButton('tree-new-folder', ICONS.newFolder, t('tree.newFolder'), () => void this.actions.newFolder(path)),
    );
    if (isRoot) inline.append(this.removeButton(path));
    const children = document.createElement('div');
    children.className = 'tree-children';
    children.setAttribute('role', 'group');
    node.append(row, children);

    const setOpen = (open: boolean) => {
      node.classList.toggle('expanded', open);
      row.setAttribute('aria-expanded', String(open));
    };
    const open = this.isOpen(path, isRoot);
    setOpen(open);
    row.addEventListener('click', (event) => {
      if ((event.target as Element).closest('.tree-inline')) return;
      const opening = !node.classList.contains('expanded');
      setOpen(opening);
      this.remember(path, opening);
      if (!opening) return void children.replaceChildren();
      const since = this.generation;
      void this.contents(path, depth + 1, since).then((items) => {
        // Dropped when the tree was re-rendered or the folder closed meanwhile.
        if (since === this.generation && node.classList.contains('expanded')) children.replaceChildren(...items);
        this.markTabs();
      });
    });
    row.addEventListener('contextmenu', (event) => {
      event.preventDefault();
      this.menu.show(event, [
        [t('tree.newDrawing'), () => void this.actions.newDrawing(path)],
        [t('tree.newFolder'), () => void this.actions.newFolder(path)],
        [t('tree.reveal'), () => void this.actions.reveal(path)],
        [t('tree.copyPath'), () => void this.actions.copyPath(path)],
      ]);
    });
    if (open) children.append(...(await this.contents(path, depth + 1, generation)));
    return node;
  }

  /** The rows inside an open folder, or the text saying why there are none. */
  private async contents(path: string, depth: number, generation: number): Promise<HTMLElement[]> {
    const failed = this.unmountErrors.get(path);
    if (failed) return [this.note(failed, depth, 'error')];
    let entries: Entry[];
    try {
      entries = await this.list(path);
    } catch {
      return [this.note(t('tree.unavailable'), depth, 'error')];
    }
    if (generation !== this.generation) return [];
    const { folders, drawings } = visibleEntries(entries, this.filter);
    const rows = [
      ...(await Promise.all(folders.map((folder) => this.folderNode(folder.path, folder.name, depth, false, generation)))),
      ...drawings.map((drawing) => this.drawingRow(drawing, depth)),
    ];
    return rows.length ? rows : [this.note(t(emptyKey(this.filter)), depth, 'empty')];
  }

  /** A folder's entries; while a filter is typed, each folder is read from disk once. */
  private list(path: string): Promise<Entry[]> {
    if (!this.filtering) return invoke<Entry[]>('list_folder', { path });
    let listing = this.listings.get(path);
    if (!listing) {
      listing = invoke<Entry[]>('list_folder', { path });
      this.listings.set(path, listing);
      listing.catch(() => this.listings.delete(path));
    }
    return listing;
  }

  private drawingRow(entry: Entry, depth: number): HTMLElement {
    const row = document.createElement('div');
    row.className = 'tree-row tree-drawing';
    row.dataset.path = entry.path;
    row.title = entry.path;
    row.style.setProperty('--depth', String(depth));
    row.setAttribute('role', 'treeitem');
    row.innerHTML = `${ICONS.drawing}<span class="tree-name"></span><span class="tree-dot" aria-hidden="true"></span>`;
    (row.querySelector('.tree-name') as HTMLElement).textContent = drawingLabel(entry.name);
    row.addEventListener('click', () => void this.actions.open(entry.path));
    row.addEventListener('contextmenu', (event) => {
      event.preventDefault();
      this.menu.show(event, [
        [t('tree.open'), () => void this.actions.open(entry.path)],
        [t('tree.rename'), () => void this.actions.rename(entry.path, drawingLabel(entry.name))],
        [t('tree.reveal'), () => void this.actions.reveal(entry.path)],
        [t('tree.copyPath'), () => void this.actions.copyPath(entry.path)],
      ]);
    });
    return row;
  }

  private note(text: string, depth: number, kind: 'empty' | 'error'): HTMLElement {
    const note = document.createElement('div');
    note.className = `tree-note ${kind}`;
    note.style.setProperty('--depth', String(depth));
    note.textContent = text;
    return note;
  }

  private inlineButton(className: string, icon: string, title: string, action: () => void): HTMLButtonElement {
    const button = document.createElement('button');
    button.className = `tree-inline-button ${className}`;
    button.title = title;
    button.setAttribute('aria-label', title);
    button.innerHTML = icon;
    button.addEventListener('click', (event) => {
      event.stopPropagation();
      action();
    });
    return button;
  }

  /** The remove button: the first click arms it for a while, a second click within that time removes the root. */
  private removeButton(root: string): HTMLButtonElement {
    const button = this.inlineButton('tree-remove', ICONS.remove, t('tree.remove'), () => {
      if (this.removal.click(root)) return void this.unmount(root);
      show();
      window.setTimeout(show, CONFIRM_WINDOW_MS);
    });
    const label = document.createElement('span');
    label.className = 'tree-confirm';
    button.append(label);
    const show = () => {
      const armed = this.removal.isArmed(root);
      button.classList.toggle('armed', armed);
      label.textContent = armed ? t('tree.confirmRemove') : '';
      button.title = t(armed ? 'tree.confirmRemove' : 'tree.remove');
    };
    show();
    return button;
  }
}

/** A drawing opened from the tree closes the sidebar unless it is pinned. */
function closeUnpinnedSidebar(): void {
  const studio = document.getElementById('studio') as HTMLElement;
  if (!studio.classList.contains('sidebar-pinned')) studio.classList.remove('sidebar-open');
}
