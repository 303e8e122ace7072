// The editor page's entry. It reads what start-up needs in one round trip and, when the launcher is
// the first view, shows it with its window title straight away; the studio (the canvas engine,
// Fabric, the tools) loads meanwhile and takes the page over after that. The page stays inert until
// then, so nothing can ask the first launcher for an action.
import { applyAppearance, applyLanguage, applyRulers } from '../editor/apply-settings';
import { loadLanguage, splitKeyboardChips, t } from '../ui/i18n';
import { showMessage } from '../ui/messages';
import { drawingLists } from '../documents/recent';
import type { AppSettings } from '../ui/settings';
import { launcherComesFirst, readStartState } from '../editor/start-state';
import { setWindowTitle } from '../ui/status';
import { tabElement } from '../documents/tab-view';
import { TabStrip } from '../documents/tabs';
import { Launcher } from '../launcher/launcher';
import { invoke } from '../native';

function showLauncherFirst(settings: AppSettings): Launcher {
  applyAppearance(settings);
  applyLanguage(settings.language);
  applyRulers(settings.showRulers);
  let projectId = 'default';
  const launcher = new Launcher({
    lists: drawingLists(),
    home: (window as { __quillaryHome?: string }).__quillaryHome ?? '',
    launcherView: () => settings.launcherView,
    invoke: (command, args) => invoke(command, args),
    projectId: () => projectId,
    setProjectId: (id) => void (projectId = id),
    defaultPaper: () => settings.defaultBackground,
    message: showMessage,
    run: async () => false,
    dispatch: () => {},
    open: async () => {},
    startTemplate: async () => {},
    saveLauncherView: () => {},
    openSidebar: () => {},
    refreshTree: () => {},
    closeMenus: () => false,
    closePanels: () => false,
    askName: async () => null,
  });
  launcher.show(true);
  const tab = new TabStrip().ensureLauncher(t('tabs.launcher'));
  document.getElementById('tab-list')?.replaceChildren(tabElement(tab, true, false));
  setWindowTitle(t('tabs.launcher'));
  return launcher;
}

// The page loads this entry as soon as it arrives, so the reads, the language's table and the
// studio are on their way while the markup is still being parsed; the views wait for the parsed
// document, and the studio for the first view.
const studio = import('../editor/studio');
const state = await readStartState();
const parsed = new Promise((done) => (document.readyState === 'loading' ? document.addEventListener('DOMContentLoaded', done, { once: true }) : done(undefined)));
await Promise.all([loadLanguage(state.settings.language), parsed]);
// Chips first: translating the markup spells the shortcuts inside them.
splitKeyboardChips();
const first = (await launcherComesFirst(state)) ? showLauncherFirst(state.settings) : undefined;
const { openStudio } = await studio;
openStudio(state, first);
