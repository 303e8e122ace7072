// The editor page's studio: wires the canvas engine, the tabs and the document lifecycle to the
// page. The page's entry loads it once it has read what start-up needs (and, when the launcher comes
// first, has shown it).
import { flowDiagram } from '../automation/diagram-ops';
import { editorHost } from '../automation/editor-host';
import { executeTool } from '../automation/executor';
import { listenForTools } from '../automation/listener';
import { CanvasEngine } from '../engine/engine';
import { canvasKeyAction, createDispatcher, shortcutAction } from './actions';
import { documentDialogOpen } from '../ui/dialogs';
import { loadLanguage, onLanguageChange, splitKeyboardChips, t } from '../ui/i18n';
import { Documents } from '../documents/lifecycle';
import { errorText, showMessage } from '../ui/messages';
import { ContextMenu } from './context-menu';
import { askName } from '../ui/name-prompt';
import { drawingLists } from '../documents/recent';
import { Launcher, type LauncherHost } from '../launcher/launcher';
import { startTemplate } from '../templates/start';
import { StylePanel } from '../style-panel/panel';
import { openHistory } from '../versions/dialog';
import { LocalVersions } from '../versions/local-versions';
import { closeInspector, closePanels, closePopovers, renderPaperChoices, setupPanels, titlePin, togglePanel } from './panels';
import { SerialQueue } from '../documents/queue';
import { setupRename } from './rename';
import { withShortcutKey } from './shortcut-key';
import { pageDefaults, type AppSettings } from '../ui/settings';
import { renderStatus, setWindowTitle } from '../ui/status';
import { applySettings, start } from './startup';
import type { FirstLauncher } from './first-launcher';
import type { StartState } from './start-state';
import { TabView } from '../documents/tab-view';
import { hasNative, invoke } from '../native';
import { mountPresenterControls, presenterKey } from '../presenter/controls';
import { PointerTools } from '../presenter/pointer-tools';
import { ShowArchive } from '../recording/archive';
import { ShowController } from '../show/controller';
import { inTextField } from '../tools/focus';
import { QuickSearch } from '../search/quick-search';
import { WorkspaceTree } from '../workspace/tree';

/** Tools that read or change the active drawing's canvas. */
const CANVAS_TOOL = /^(canvas_|flowchart_create$)/;
export function openStudio(initial: StartState, first?: FirstLauncher): void {
  first?.release();
  const studio = document.getElementById('studio') as HTMLElement;
  const engine = new CanvasEngine(
    document.getElementById('drawing') as HTMLCanvasElement,
    document.getElementById('paper') as HTMLElement,
    {
      elements: {
        dock: document.getElementById('dock') as HTMLElement,
        magnetList: document.getElementById('magnet-popover'),
        flowPopover: document.getElementById('flowchart-popover'),
        rulerX: document.querySelector<HTMLCanvasElement>('#ruler-x canvas'),
        rulerY: document.querySelector<HTMLCanvasElement>('#ruler-y canvas'),
        zoomReadout: document.getElementById('zoom'),
      },
      message: showMessage,
      t: (key) => t(key),
      dialogOpen: documentDialogOpen,
    },
  );

  const versions = new LocalVersions(
    (error) => showMessage(`${t('history.failed')} · ${errorText(error)}`),
    // A version's picture is the one on screen: drawing a large drawing again would hold a frame.
    async (documentId) => (docs.active?.documentId === documentId ? engine.shownThumbnail() ?? undefined : undefined),
  );
  const pointerTools = new PointerTools(
    document.getElementById('paper') as HTMLElement,
    () => show.markAudienceChanged(),
    (overlay) => engine.setOverlayCanvas(overlay),
  );
  const archive = new ShowArchive({ frame: () => engine.audienceFrame(), objects: () => engine.audience.serializeCanvas().objects });
  const show: ShowController = new ShowController(engine.audience, engine.canvas, pointerTools, archive);
  const presenterControls = mountPresenterControls(pointerTools, document.getElementById('dock') as HTMLElement);
  const queue = new SerialQueue(
    (inert) => {
      studio.inert = inert;
      studio.classList.toggle('busy', inert);
    },
    (error) => showMessage(errorText(error)),
  );

  let tabView: TabView;
  let tree: WorkspaceTree | undefined;
  const docs: Documents = new Documents(
    engine,
    {
      renderTabs: () => {
        tabView.render();
        const tab = docs.active;
        (document.getElementById('filename') as HTMLElement).textContent = tab?.kind === 'canvas' ? tab.name : '';
        tree?.markTabs();
      },
      showLauncher: (visible) => {
        studio.classList.toggle('launcher-active', visible);
        if (visible) launcher.show(true);
      },
      closePopovers: () => void closePopovers(),
      stopShow: () => show.stop(),
      refreshTree: () => void tree?.refresh(),
      saved: (documentId, saved, text) => void versions.afterSave(documentId, saved, text),
    },
    pageDefaults(localStorage),
    (operation) => void queue.background(operation),
  );
  // The entry has shown the launcher already: the strip starts with its tab, as on screen.
  if (first) docs.strip.activeId = docs.strip.ensureLauncher(t('tabs.launcher')).id;
  tabView = new TabView(docs, (operation) => void queue.user(operation), () => queue.busy);
  tree = new WorkspaceTree(docs, (operation) => queue.user(operation), () => launcher.refreshWorkspace());
  const workspaceTree = tree;

  async function openSample(name = t('doc.sample')): Promise<void> {
    let sample: Record<string, unknown>;
    try {
      const response = await fetch('sample.quillary');
      if (!response.ok) throw new Error(response.statusText);
      // Every copy of the sample is a drawing of its own, with local versions of its own.
      sample = { ...(await response.json()), documentId: crypto.randomUUID() };
    } catch {
      throw t('status.exampleFailed');
    }
    // Opening can be refused for reasons of its own (the tab limit): those say why themselves.
    await docs.openContent(sample, { name, reusePristine: false, fit: true });
  }

  const inspector = new StylePanel(engine, t);
  const dispatch = createDispatcher(docs, queue, {
    toggle: (name) => {
      togglePanel(name);
      if (name === 'inspector' && !(document.getElementById('inspector') as HTMLElement).hidden) {
        inspector.refresh();
        inspector.place();
      }
    },
    closeInspector,
    openSample: () => openSample(),
    toggleAppearance: () => {
      const record = { ...docs.settings, appearance: docs.settings.appearance === 'dark' ? 'light' : 'dark' };
      invoke<AppSettings>('save_settings', { settings: record }).then(onSettings, () => onSettings(record));
    },
    history: () => openHistory(docs, versions),
    escape: () => {
      if (tabView.closeMenu() || contextMenu.close() || workspaceTree.closeMenu() || show.dismiss()) return;
      if (pointerTools.getMode() !== 'off') return pointerTools.setMode('off');
      if (closePanels()) return;
      if (engine.tools.tools.tool === 'mindmap') return engine.setTool('select');
      if (engine.canvas.getActiveObject()) {
        engine.canvas.discardActiveObject();
        engine.canvas.requestRenderAll();
        return;
      }
      // Nothing left to dismiss: Escape ends a running show.
      void show.stop();
    },
  }, {
    show: () => void show.open(),
    dismiss: () => void show.dismiss(),
    start: () => void show.start(),
    stop: () => void show.stop(),
    pause: () => void show.toggle(),
    'tree-refresh': () => workspaceTree.refreshWithNotice(),
    mount: () => void workspaceTree.mount(),
    search: () => quickSearch.open(),
    'launcher-mount': () => launcher.mount(),
    laser: () => pointerTools.toggle('laser'),
    spotlight: () => pointerTools.toggle('spotlight'),
  });

  const quickSearch = new QuickSearch(docs, dispatch, (operation) => queue.user(operation), () => workspaceTree.roots);

  // A record with a new language waits for that language's table, so the page never shows English in
  // between; a later record wins over one still waiting.
  let settingsTurn = 0;
  function onSettings(record: AppSettings): void {
    const turn = ++settingsTurn;
    void loadLanguage(record.language).then(() => {
      if (turn !== settingsTurn) return;
      const before = docs.settings;
      applySettings(docs, record, false);
      // The launcher's layout and its previews' colours follow the settings while it shows.
      if (docs.isLauncherActive() && (before.launcherView !== docs.settings.launcherView || before.appearance !== docs.settings.appearance)) launcher.show();
    });
  }

  const launcherHost: LauncherHost = {
    lists: drawingLists(),
    home: (window as { __quillaryHome?: string }).__quillaryHome ?? '',
    launcherView: () => docs.settings.launcherView,
    saveLauncherView: (view) => {
      const record = { ...docs.settings, launcherView: view };
      docs.settings = record;
      invoke<AppSettings>('save_settings', { settings: record }).then(onSettings, () => {});
    },
    run: (operation) => queue.user(operation),
    dispatch: (action) => dispatch(action),
    open: async (path) => void (await docs.open(path)),
    startTemplate: (template) => startTemplate(docs, template, openSample),
    invoke: (command, args) => invoke(command, args),
    projectId: () => docs.projectId,
    setProjectId: (id) => void (docs.projectId = id),
    defaultPaper: () => docs.settings.defaultBackground,
    openSidebar: (root) => workspaceTree.showRoot(root),
    refreshTree: () => docs.shell.refreshTree(),
    message: showMessage,
    closeMenus: () => {
      const treeOpen = workspaceTree.closeMenu();
      return tabView.closeMenu() || treeOpen;
    },
    closePanels,
    askName,
  };
  const launcher = first?.launcher.attach(launcherHost) ?? new Launcher(launcherHost);

  // Texts built by code follow the language like the markup does (whether set here or by the system).
  onLanguageChange(() => {
    renderStatus();
    tabView.render();
    engine.tools.retitle();
    inspector.refreshLanguage();
    show.refreshLanguage();
    presenterControls.refreshLanguage();
    titlePin();
    renderPaperChoices(engine);
    workspaceTree.refreshLanguage();
    quickSearch.refreshLanguage();
    if (docs.isLauncherActive()) {
      launcher.show();
      setWindowTitle(t('tabs.launcher'));
    }
  });

  // The menu button's tooltip would cover the first item's shortcut: it shows only while closed.
  const fileMenu = document.getElementById('file-menu') as HTMLDetailsElement;
  const fileMenuButton = fileMenu.querySelector('summary') as HTMLElement;
  fileMenu.addEventListener('toggle', () => {
    if (fileMenu.open) fileMenuButton.removeAttribute('title');
    else fileMenuButton.title = t('ui.actions');
  });

  document.addEventListener('click', (event) => {
    const button = (event.target as HTMLElement).closest<HTMLElement>('[data-action]');
    if (!button || !studio.contains(button)) return;
    const menu = document.getElementById('file-menu') as HTMLDetailsElement;
    if (menu.contains(button)) menu.open = false;
    dispatch(button.dataset.action ?? '');
  });

  window.addEventListener('keydown', (pressed) => {
    const event = withShortcutKey(pressed);
    if (!queue.ready || queue.busy || event.isComposing || documentDialogOpen()) return;
    if ((document.getElementById('search-dialog') as HTMLDialogElement).open) return;
    const tool = presenterKey(event);
    if (tool && !docs.isLauncherActive() && !inTextField(event.target)) {
      event.preventDefault();
      dispatch(tool);
      return;
    }
    if (docs.isLauncherActive() && launcher.handleKey(event, inTextField(event.target))) {
      event.preventDefault();
      return;
    }
    const action = shortcutAction(event);
    if (!action) {
      if (docs.isLauncherActive()) return;
      const canvasAction = canvasKeyAction(event);
      if (canvasAction) {
        // Text fields and a text being edited keep their own undo and typing.
        if (inTextField(event.target) || engine.editingText) return;
        event.preventDefault();
        dispatch(canvasAction);
        return;
      }
      if (inTextField(event.target) || engine.editingText) return;
      if (engine.flow.handleKey(event) || engine.selection.nudgeKey(event) || inspector.handleKey(event) || engine.tools.handleKey(event))
        event.preventDefault();
      return;
    }
    if (docs.isLauncherActive() && (action === 'show' || action === 'escape')) return;
    event.preventDefault();
    dispatch(action);
  });

  // Copy and paste arrive as clipboard events from the keys and the Edit menu alike. Cancelling the
  // "before" events tells the web view that the page handles them even with no text selected.
  const canvasOwnsClipboard = (): boolean =>
    queue.ready && !queue.busy && !docs.isLauncherActive() && !documentDialogOpen() && !inTextField(document.activeElement) && !engine.editingText;
  for (const type of ['beforecopy', 'beforepaste']) document.addEventListener(type, (event) => canvasOwnsClipboard() && event.preventDefault());
  document.addEventListener('copy', (event) => {
    if (!canvasOwnsClipboard()) return;
    event.preventDefault();
    dispatch('copy');
  });
  document.addEventListener('paste', (event) => {
    if (!canvasOwnsClipboard()) return;
    engine.tools.handlePaste(event, () => void engine.selection.operations.paste().catch((error) => showMessage(errorText(error))));
  });

  // The ruler canvases follow the studio's rulers-visible class, whoever sets it.
  const rulersToggle = document.getElementById('rulers-toggle') as HTMLInputElement;
  rulersToggle.addEventListener('change', () => dispatch('rulers'));
  new MutationObserver(() => {
    const shown = studio.classList.contains('rulers-visible');
    const rulers = engine.tools.rulers;
    if (rulers && rulers.shown !== shown) rulers.toggle();
    rulers?.redraw(engine.tools.view.view);
    rulersToggle.checked = shown;
  }).observe(studio, { attributes: true, attributeFilter: ['class'] });

  const contextMenu = new ContextMenu(engine, dispatch, () => queue.ready && !queue.busy && docs.active?.kind === 'canvas', () => closePanels());

  splitKeyboardChips();
  setupPanels(engine);
  setupRename(docs, (operation) => queue.user(operation), () => queue.ready && !queue.busy);
  const automation = editorHost({
    engine, docs, queue,
    frame: async () => engine.audienceFrame(),
    diagram: () => flowDiagram(engine.flow, () => engine.canvas.getObjects()),
    show: () => ({
      status: () => show.getStatus(),
      start: async (mode, screen) => void (await show.launch(mode, screen)),
      setPaused: (paused) => void show.setPaused(paused),
      stop: () => show.stop(),
    }),
  });
  if (hasNative()) void workspaceTree.refresh();
  const early = (first?.held ?? []).map((request) => () => request(launcherHost));
  void start({ docs, queue, dispatch, onSettings }, initial, early).finally(() =>
    listenForTools((tool, args) => {
      if (!CANVAS_TOOL.test(tool)) return executeTool(automation, tool, args);
      // A call arriving while a drawing is opened or switched waits for that to end; the canvas
      // behind the launcher is no drawing: a change there would be thrown away unseen.
      return queue.between(() => {
        if (docs.active?.kind !== 'canvas') throw new Error('当前没有打开的画稿');
        return executeTool(automation, tool, args);
      });
    }, (projectId) => {
      void workspaceTree.refresh(projectId).then(() => launcher.refreshWorkspace());
    }),
  );
}
