// The start view the page's entry shows before the studio has loaded. It is live from the moment it
// is drawn: what its clicks ask for (a new drawing, a recent one, a template) waits, in order, and
// runs once the studio has started, as menu commands given during start-up do. The rest of the page
// stays inert until then: nothing there has its handlers yet.
import { applyAppearance, applyLanguage, applyRulers } from './apply-settings';
import { drawingLists } from '../documents/recent';
import { tabElement } from '../documents/tab-view';
import { TabStrip } from '../documents/tabs';
import { Launcher, type LauncherHost } from '../launcher/launcher';
import { invoke } from '../native';
import { t } from '../ui/i18n';
import { showMessage } from '../ui/messages';
import type { AppSettings } from '../ui/settings';
import { setWindowTitle } from '../ui/status';

/** A request the start view took before the studio could run it. */
export type HeldRequest = (host: LauncherHost) => void;

export interface FirstLauncher {
  launcher: Launcher;
  /** What was asked for so far, oldest first; the studio takes them over. */
  held: HeldRequest[];
  /** Makes the whole page inert again, for the studio's start-up to take over. */
  release(): void;
}

/** Makes `live` the only part of `root` that takes input; returns what undoes it. */
function onlyLive(root: HTMLElement, live: HTMLElement): () => void {
  const silenced: HTMLElement[] = [];
  for (let node: HTMLElement = live; node !== root && node.parentElement; node = node.parentElement) {
    for (const sibling of node.parentElement.children) {
      if (sibling !== node && sibling instanceof HTMLElement && !sibling.inert) {
        sibling.inert = true;
        silenced.push(sibling);
      }
    }
  }
  root.inert = false;
  return () => {
    root.inert = true;
    for (const element of silenced) element.inert = false;
  };
}

export function showLauncherFirst(settings: AppSettings): FirstLauncher {
  applyAppearance(settings);
  applyLanguage(settings.language);
  applyRulers(settings.showRulers);
  const held: HeldRequest[] = [];
  const hold = (request: HeldRequest): void => void held.push(request);
  let projectId = 'default';
  let view = settings.launcherView;
  // An operation runs later with the studio's host: the launcher reads its host when the operation
  // starts, so opening, asking for a name and starting a template are the studio's own.
  const launcher = new Launcher({
    lists: drawingLists(),
    home: (window as { __quillaryHome?: string }).__quillaryHome ?? '',
    launcherView: () => view,
    saveLauncherView: (chosen) => {
      view = chosen;
      hold((host) => host.saveLauncherView(chosen));
    },
    run: (operation) => new Promise((done) => hold((host) => void host.run(operation).then(done, () => done(false)))),
    dispatch: (action) => hold((host) => host.dispatch(action)),
    open: async () => {},
    startTemplate: async () => {},
    invoke: (command, args) => invoke(command, args),
    projectId: () => projectId,
    setProjectId: (id) => {
      projectId = id;
      hold((host) => host.setProjectId(id));
    },
    defaultPaper: () => settings.defaultBackground,
    openSidebar: (root) => hold((host) => host.openSidebar(root)),
    refreshTree: () => {},
    message: showMessage,
    closeMenus: () => false,
    closePanels: () => false,
    askName: async () => null,
  });
  launcher.show(true);
  const tab = new TabStrip().ensureLauncher(t('tabs.launcher'));
  document.getElementById('tab-list')?.replaceChildren(tabElement(tab, true, false));
  setWindowTitle(t('tabs.launcher'));
  const release = onlyLive(document.getElementById('studio') as HTMLElement, document.getElementById('launcher') as HTMLElement);
  return { launcher, held, release };
}
