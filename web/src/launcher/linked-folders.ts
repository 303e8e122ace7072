// The launcher's linked folders: read from the workspace (every project's roots together), linked
// from the system's folder picker, unlinked with the tree's two-click confirmation, and listed in
// the left column.
import { fileName } from '../documents/names';
import { t } from '../ui/i18n';
import { CONFIRM_WINDOW_MS, RemovalConfirm } from '../workspace/removal';
import { currentProject, type Project, unionRoots } from '../workspace/rules';
import { launcherIcons } from './items';
import { homeShown } from './sections';
import type { LauncherHost } from './launcher';

export class LinkedFolders {
  roots: string[] = [];
  private readonly removal = new RemovalConfirm();

  /** `changed` runs whenever the roots were read anew. */
  constructor(private readonly host: () => LauncherHost, private readonly changed: () => void) {}

  async read(): Promise<void> {
    const host = this.host();
    try {
      const projects = await host.invoke<Project[]>('workspace', { action: 'read', id: host.projectId(), value: '' });
      this.take(projects);
    } catch (error) {
      host.message(String(error));
    }
  }

  private take(projects: Project[]): void {
    const host = this.host();
    host.setProjectId(currentProject(projects, host.projectId()).id);
    this.roots = unionRoots(projects);
    this.changed();
  }

  /** Links a folder chosen in the system's folder picker. */
  mount(): void {
    const host = this.host();
    void host.run(async () => {
      const projects = await host.invoke<Project[]>('workspace', { action: 'mount', id: host.projectId(), value: '' });
      this.take(projects);
      host.refreshTree();
    });
  }

  /** Unlinking takes a second click while the button is armed; the first only arms it. */
  confirmUnmount(button: HTMLElement): void {
    const root = button.dataset.unmount ?? '';
    if (this.removal.click(root)) return this.unmount(root);
    this.showRemoval(button, root);
  }

  /** Shows whether a root's remove button asks for the confirming click, until its time is up. */
  private showRemoval(button: HTMLElement, root: string): void {
    const armed = this.removal.isArmed(root);
    button.classList.toggle('confirm', armed);
    button.title = t(armed ? 'tree.confirmRemove' : 'tree.remove');
    if (armed) window.setTimeout(() => this.showRemoval(button, root), CONFIRM_WINDOW_MS);
  }

  private unmount(root: string): void {
    const host = this.host();
    void host.run(async () => {
      const projects = await host.invoke<Project[]>('workspace', { action: 'unmount', id: host.projectId(), value: root });
      this.take(projects);
      host.refreshTree();
    });
  }

  /** The left column's list of roots (or the hint to link one); `current` is the root shown. */
  render(folders: HTMLElement, current: string | null): void {
    if (!this.roots.length) {
      const hint = document.createElement('p');
      hint.className = 'launcher-hint';
      hint.textContent = t('launcher.emptyMount');
      folders.replaceChildren(hint);
      return;
    }
    folders.replaceChildren(...this.roots.map((root) => {
      const row = document.createElement('div');
      row.className = `launcher-root${root === current ? ' active' : ''}`;
      row.innerHTML = `<button class="launcher-root-open" data-root="">${launcherIcons.folder}<span></span></button><button class="icon-button small launcher-root-remove" data-unmount=""><svg viewBox="0 0 24 24"><path d="M7 7l10 10M17 7 7 17"/></svg></button>`;
      const open = row.querySelector('[data-root]') as HTMLElement;
      open.dataset.root = root;
      open.title = homeShown(root, this.host().home);
      (open.querySelector('span') as HTMLElement).textContent = fileName(root) || root;
      const remove = row.querySelector('[data-unmount]') as HTMLElement;
      remove.dataset.unmount = root;
      this.showRemoval(remove, root);
      return row;
    }));
  }
}
