// The one action dispatcher behind buttons with data-action, the "file-menu" event and shortcuts.
import { exportActions } from './export-actions';
import { titleTargetOf } from '../flow/title-editor';
import { invoke } from '../native';
import { documentDialogOpen } from '../ui/dialogs';
import type { Dispatch } from '../ui/dispatch';
import { t } from '../ui/i18n';
import type { Documents } from '../documents/lifecycle';
import { errorText, showMessage } from '../ui/messages';
import { saveTab } from '../documents/saving';
import type { SerialQueue } from '../documents/queue';
import { keyedAction } from './canvas-actions';
import { BRUSH_KINDS } from '../tools/brushes';

export interface Panels {
  toggle(name: 'library' | 'inspector' | 'view-menu' | 'magnets' | 'flowchart' | 'zen' | 'rulers' | 'sidebar-pin' | 'magnet-follow-zoom'): void;
  closeInspector(): void;
  toggleAppearance(): void;
  openSample(): Promise<void>;
  escape(): void;
  /** Opens the local version history of the active drawing. */
  history(): Promise<void>;
}

/** `more` adds the actions of other parts of the page (the show, the presenter tools). */
export function createDispatcher(docs: Documents, queue: SerialQueue, panels: Panels, more: Record<string, () => void> = {}): Dispatch {
  const user = (operation: () => Promise<unknown>) => void queue.user(operation);
  const onDrawing = () => docs.active?.kind === 'canvas';
  const { engine } = docs;
  const edits = engine.selection.operations;
  const settle = (work: Promise<unknown>) => void work.catch((error) => showMessage(errorText(error)));
  // Quitting is never dropped: asked for while a dialog or another operation is under way, it runs
  // once that has finished, and the user is told.
  let quitting = false;
  const quit = () => {
    if (quitting) return;
    if (queue.busy) showMessage(t('status.quitWhenDone'));
    quitting = true;
    settle(queue.wait(() => docs.quit()).finally(() => (quitting = false)));
  };
  const table: Record<string, () => void> = {
    new: () => user(() => docs.newDrawing()),
    open: () => user(() => docs.open()),
    save: () => onDrawing() && user(async () => docs.active && saveTab(docs, docs.active, 'explicit')),
    'save-as': () => onDrawing() && user(async () => docs.active && saveTab(docs, docs.active, 'copy')),
    'close-tab': () => user(async () => docs.active && docs.close(docs.active)),
    'close-others': () => user(async () => docs.active && docs.closeOthers(docs.active)),
    'next-tab': () => user(async () => {
      const next = docs.strip.neighbour(1);
      if (next) await docs.activate(next);
    }),
    'prev-tab': () => user(async () => {
      const previous = docs.strip.neighbour(-1);
      if (previous) await docs.activate(previous);
    }),
    launcher: () => user(() => docs.showLauncher()),
    example: () => user(() => panels.openSample()),
    quit: () => quit(),
    settings: () => void invoke('open_settings').catch((error: unknown) => showMessage(errorText(error))),
    library: () => panels.toggle('library'),
    inspector: () => panels.toggle('inspector'),
    'inspector-close': () => panels.closeInspector(),
    'view-menu': () => panels.toggle('view-menu'),
    magnets: () => onDrawing() && panels.toggle('magnets'),
    flowchart: () => onDrawing() && panels.toggle('flowchart'),
    mindmap: () => onDrawing() && engine.setTool('mindmap'),
    'tool-flow-rectangle': () => onDrawing() && engine.setTool('flow-rectangle'),
    'tool-flow-diamond': () => onDrawing() && engine.setTool('flow-diamond'),
    'magnet-follow-zoom': () => onDrawing() && panels.toggle('magnet-follow-zoom'),
    'sidebar-pin': () => panels.toggle('sidebar-pin'),
    rulers: () => panels.toggle('rulers'),
    zen: () => panels.toggle('zen'),
    appearance: () => panels.toggleAppearance(),
    fit: () => onDrawing() && engine.fit(),
    'zoom-reset': () => onDrawing() && engine.resetZoom(),
    'zoom-in': () => onDrawing() && engine.zoomIn(),
    'zoom-out': () => onDrawing() && engine.zoomOut(),
    undo: () => onDrawing() && void engine.undo(),
    redo: () => onDrawing() && void engine.redo(),
    escape: () => panels.escape(),
    copy: () => onDrawing() && edits.copy(),
    paste: () => onDrawing() && settle(edits.paste(true)),
    duplicate: () => onDrawing() && settle(edits.duplicate()),
    'select-all': () => onDrawing() && edits.selectAll(),
    delete: () => onDrawing() && edits.delete(),
    front: () => onDrawing() && edits.restack('front'),
    forward: () => onDrawing() && edits.restack('forward'),
    backward: () => onDrawing() && edits.restack('backward'),
    back: () => onDrawing() && edits.restack('back'),
    history: () => onDrawing() && user(() => panels.history()),
    'flow-edit-title': () => {
      const target = titleTargetOf(engine.canvas.getActiveObject());
      if (onDrawing() && target) engine.flow.titles.open(target);
    },
    'mind-child': () => onDrawing() && engine.flow.addMindTopic('child'),
    'mind-sibling': () => onDrawing() && engine.flow.addMindTopic('sibling'),
    'flow-next-step': () => onDrawing() && engine.flow.addNextFlowStep(1),
    'flow-branch-yes': () => onDrawing() && engine.flow.addNextFlowStep(2),
    'flow-branch-no': () => onDrawing() && engine.flow.addNextFlowStep(1),
    ...more,
  };
  const exports = exportActions(engine, { documentName: () => docs.active?.name ?? '', message: showMessage, t: (key) => t(key) });
  for (const [name, run] of Object.entries(exports)) table[name] = () => onDrawing() && run();
  for (const kind of BRUSH_KINDS) {
    table[`brush-${kind}`] = () => {
      if (!onDrawing()) return;
      engine.tools.tools.setBrushKind(kind, true);
      engine.setTool('pen');
    };
  }
  for (const paper of ['paper', 'grid', 'white'])
    table[`paper-${paper}`] = () => onDrawing() && paper !== engine.background && engine.setBackground(paper);
  table['new-tab'] = table['launcher-new-canvas'] = table.new as () => void;
  table['launcher-open-file'] = table.open as () => void;
  table['launcher-example'] = table.example as () => void;

  const dispatch = (action: string) => {
    if (documentDialogOpen()) return;
    table[action]?.();
  };
  return Object.assign(dispatch, { has: (action: string) => action in table });
}

/** The page's own global shortcuts; menu accelerators (Ctrl+N/T/O/S/W/Q/,) are taken natively. */
export function shortcutAction(event: KeyboardEvent): string | null {
  const ctrl = event.ctrlKey || event.metaKey;
  if (event.key === 'Escape' && !ctrl && !event.altKey) return 'escape';
  if (!ctrl) return null;
  if (event.key === 'Tab') return event.shiftKey ? 'prev-tab' : 'next-tab';
  if (event.altKey && event.key === 'ArrowRight') return 'next-tab';
  if (event.altKey && event.key === 'ArrowLeft') return 'prev-tab';
  if (event.altKey) return null;
  const key = event.key.toLowerCase();
  if (key === 'p' && event.shiftKey) return 'show';
  if ((key === 'p' || key === 'k') && !event.shiftKey) return 'search';
  if (event.key === '\\' && !event.shiftKey) return 'library';
  return null;
}

/** Drawing keys that run through the action table so that menus, buttons and keys agree. */
export const canvasKeyAction = keyedAction;
