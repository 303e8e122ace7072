// What the tree does to drawings and folders: open, create, rename, reveal and copy the path.
// Creating and renaming are document operations and run through the page's serial queue.
import { t } from '../ui/i18n';
import type { Documents } from '../documents/lifecycle';
import { errorText, showMessage } from '../ui/messages';
import { askName } from '../ui/name-prompt';
import { setStatus } from '../ui/status';
import { isDirty } from '../documents/tabs';
import { invoke } from '../native';

export interface FolderActions {
  open(path: string): Promise<void>;
  newDrawing(folder: string): Promise<void>;
  newFolder(folder: string): Promise<void>;
  rename(path: string, name: string): Promise<void>;
  reveal(path: string): Promise<void>;
  copyPath(path: string): Promise<void>;
}

export interface TreeSide {
  /** Remembers a folder as open, so that what was made in it shows. */
  expand(path: string): void;
  refresh(): Promise<void>;
  closeSidebar(): void;
}

export function folderActions(docs: Documents, run: (operation: () => Promise<unknown>) => Promise<boolean>, tree: TreeSide): FolderActions {
  const report = (work: Promise<unknown>) => work.then(() => undefined, (error: unknown) => showMessage(errorText(error)));
  return {
    async open(path) {
      if (await run(() => docs.open(path))) tree.closeSidebar();
    },
    async newDrawing(folder) {
      const name = await askName(t('tree.newDrawing').replace(/…$/, ''), t('doc.untitled'));
      if (!name) return;
      await run(async () => {
        const path = await invoke<string>('create_drawing_in_folder', { dirPath: folder, name, background: docs.settings.defaultBackground });
        tree.expand(folder);
        await tree.refresh();
        await docs.open(path);
      });
    },
    async newFolder(folder) {
      const name = await askName(t('tree.newFolder').replace(/…$/, ''), t('tree.folder'));
      if (!name) return;
      await run(async () => {
        await invoke<string>('create_subfolder', { dirPath: folder, name });
        tree.expand(folder);
        await tree.refresh();
      });
    },
    async rename(path, name) {
      const newName = await askName(t('tree.rename').replace(/…$/, ''), name, t('tree.renameAction'));
      if (!newName || newName === name) return;
      await run(async () => {
        const tab = await docs.renameFile(path, newName);
        if (tab && tab === docs.active) setStatus(isDirty(tab) ? 'status.dirty' : 'status.renamed');
      });
    },
    reveal: (path) => report(invoke('reveal_file', { path })),
    copyPath: (path) => report(navigator.clipboard.writeText(path).then(() => showMessage(t('ui.pathCopied')))),
  };
}
