// The one action dispatcher behind buttons with data-action, the "file-menu" event and shortcuts.
import { exportActions } from '../export/actions';
import { invoke } from '../native';
import { documentDialogOpen } from './dialogs';
import { t } from './i18n';
import type { Documents } from './lifecycle';
import { errorText, showMessage } from './messages';
import { saveTab } from './saving';
import type { SerialQueue } from './queue';

export interface Panels {
  toggle(name: 'library' | 'inspector' | 'view-menu' | 'magnets' | 'flowchart' | 'zen' | 'rulers' | 'sidebar-pin'): void;
  closeInspector(): void;
  toggleAppearance(): void;
  openSample(): Promise<void>;
  escape(): void;
}

export type Dispatch = (action: string) => void;

/** `more` adds the actions of other parts of the page (the show, the presenter tools). */
export function createDispatcher(docs: Documents, queue: SerialQueue, panels: Panels, more: Record<string, () => void> = {}): Dispatch {
  const user = (operation: () => Promise<unknown>) => void queue.user(operation);
  const onDrawing = () => docs.active?.kind === 'canvas';
  const { engine } = docs;
  const table: Record<string, () => void> = {
    new: () => user(() => docs.newDrawing()),
    open: () => user(() => docs.open()),
    save: () => onDrawing() && user(async () => docs.active && saveTab(docs, docs.active, 'explicit')),
    'save-as': () => onDrawing() && user(async () => docs.active && saveTab(docs, docs.active, 'copy')),
    'close-tab': () => user(async () => docs.active && docs.close(docs.active)),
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
    quit: () => user(() => docs.quit()),
    settings: () => void invoke('open_settings').catch((error: unknown) => showMessage(errorText(error))),
    library: () => panels.toggle('library'),
    inspector: () => panels.toggle('inspector'),
    'inspector-close': () => panels.closeInspector(),
    'view-menu': () => panels.toggle('view-menu'),
    magnets: () => onDrawing() && panels.toggle('magnets'),
    flowchart: () => onDrawing() && panels.toggle('flowchart'),
    mindmap: () => onDrawing() && engine.setTool('mindmap'),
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
    ...more,
  };
  const exports = exportActions(engine, { documentName: () => docs.active?.name ?? '', message: showMessage, t: (key) => t(key) });
  for (const [name, run] of Object.entries(exports)) table[name] = () => onDrawing() && run();
  table['new-tab'] = table['launcher-new-canvas'] = table.new as () => void;
  table['launcher-open-file'] = table.open as () => void;
  table['launcher-example'] = table.example as () => void;

  return (action: string) => {
    if (documentDialogOpen()) return;
    table[action]?.();
  };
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

/**
 * Drawing keys that run through the action table so that menus, buttons and keys agree: undo
 * (Ctrl+Z), redo (Ctrl+Shift+Z), rulers (Ctrl+Shift+R), the magnet presets (M) and the flowchart
 * popover (S).
 */
export function canvasKeyAction(event: KeyboardEvent): string | null {
  if (event.altKey) return null;
  const command = event.ctrlKey || event.metaKey;
  const key = event.key.toLowerCase();
  if (command && key === 'z') return event.shiftKey ? 'redo' : 'undo';
  if (command && event.shiftKey && key === 'r') return 'rulers';
  if (!command && !event.shiftKey && key === 'm') return 'magnets';
  if (!command && !event.shiftKey && key === 's') return 'flowchart';
  return null;
}
