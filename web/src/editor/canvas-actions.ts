// The drawing's editing actions described once: label, shortcut and when they apply. Keys, the
// context menu (and later quick search and automation) list and run the same entries.
import type { FabricObject } from 'fabric';
import { isConnector } from '../flow/connectors';
import { isMindTopic, isNode } from '../flow/nodes';

/** What decides whether an entry shows and is enabled. */
export interface ActionState {
  selection: readonly FabricObject[];
  clipboard: boolean;
  /** Whether a single selected decision still has its Yes (bottom) or No (right) port free. */
  branchFree?: { yes: boolean; no: boolean };
}

export interface CanvasAction {
  label: string;
  /** The shortcut in Mac glyphs (⌘ stands for Ctrl elsewhere); a function when it depends on the target. */
  keys?: string | ((state: ActionState) => string);
  /** Further keys that run it without being shown. */
  alsoKeys?: string[];
  shown?: (state: ActionState) => boolean;
  enabled?: (state: ActionState) => boolean;
}

const single = (test: (o: FabricObject) => boolean) => (s: ActionState) => s.selection.length === 1 && test(s.selection[0] as FabricObject);
const topic = single(isMindTopic);
const parentOf = (o: FabricObject) => (o as { sketchloomMindTopic?: { parentId?: unknown } }).sketchloomMindTopic?.parentId;
const diamond = single((o) => (o as { sketchloomNode?: unknown }).sketchloomNode === 'diamond');

export const CANVAS_ACTIONS: Record<string, CanvasAction> = {
  'flow-edit-title': { label: 'tool.editText', keys: (s) => (topic(s) ? 'F2' : '↵'), shown: single((o) => isNode(o) || isConnector(o)) },
  'mind-child': { label: 'mind.child', keys: 'Tab', shown: topic },
  'mind-sibling': { label: 'mind.sibling', keys: '↵', shown: (s) => topic(s) && typeof parentOf(s.selection[0] as FabricObject) === 'string' },
  // A decision with a free port offers its branches instead; one with both taken still goes on.
  'flow-next-step': {
    label: 'tool.nextStep',
    shown: (s) => single((o) => isNode(o) && !isMindTopic(o))(s) && !(diamond(s) && (s.branchFree?.yes || s.branchFree?.no)),
  },
  'flow-branch-yes': { label: 'tool.yesBranch', shown: (s) => diamond(s) && s.branchFree?.yes === true },
  'flow-branch-no': { label: 'tool.noBranch', shown: (s) => diamond(s) && s.branchFree?.no === true },
  copy: { label: 'tool.copy', keys: '⌘C' },
  duplicate: { label: 'tool.duplicate', keys: '⌘D' },
  paste: { label: 'tool.paste', keys: '⌘V', enabled: (s) => s.clipboard },
  front: { label: 'tool.front', keys: '⌥⌘]' },
  forward: { label: 'tool.forward', keys: '⌘]' },
  backward: { label: 'tool.backward', keys: '⌘[' },
  back: { label: 'tool.back', keys: '⌥⌘[' },
  'copy-selection-png': { label: 'tool.copySelection' },
  'export-selection-png': { label: 'export.selectionPng' },
  'export-selection-transparent-png': { label: 'export.selectionTransparent' },
  'export-selection-svg': { label: 'export.selectionSvg' },
  delete: { label: 'history.remove', keys: '⌫', alsoKeys: ['⌦'] },
  'select-all': { label: 'tool.selectAll', keys: '⌘A' },
  undo: { label: 'tool.undo', keys: '⌘Z' },
  redo: { label: 'tool.redo', keys: '⇧⌘Z' },
  fit: { label: 'view.fit', keys: 'F' },
  'zoom-reset': { label: 'tool.zoomReset', keys: '⌘0' },
  rulers: { label: 'menu.rulers', keys: '⇧⌘R' },
  'copy-all-png': { label: 'tool.copyCanvas' },
  'export-all-png': { label: 'export.canvasPng' },
  'export-all-transparent-png': { label: 'export.transparent-png' },
  'export-all-4x-png': { label: 'export.large-png' },
  'export-all-svg': { label: 'export.svg' },
  'export-all-pdf': { label: 'export.pdf' },
  inspector: { label: 'tool.inspector', keys: '⌘I' },
  magnets: { label: 'magnet.tool', keys: 'M' },
  flowchart: { label: 'flow.nodes', keys: 'S' },
};

/** The context menu's entries, in order, with something selected and with nothing selected. */
export const SELECTION_MENU = [
  'flow-edit-title', 'mind-child', 'mind-sibling', 'flow-next-step', 'flow-branch-yes', 'flow-branch-no',
  'copy', 'duplicate', 'paste', 'front', 'forward', 'backward', 'back',
  'copy-selection-png', 'export-selection-png', 'export-selection-transparent-png', 'export-selection-svg', 'delete',
];
export const CANVAS_MENU = [
  'paste', 'select-all', 'undo', 'redo', 'fit', 'zoom-reset', 'rulers',
  'copy-all-png', 'export-all-png', 'export-all-transparent-png', 'export-all-4x-png', 'export-all-svg', 'export-all-pdf',
];

/** The context menu's entries that apply to the state, in order. */
export function menuEntries(state: ActionState): string[] {
  return (state.selection.length ? SELECTION_MENU : CANVAS_MENU).filter((action) => CANVAS_ACTIONS[action]?.shown?.(state) ?? true);
}

/** Actions the drawing's keys run here; the others' keys belong to their own handlers. */
const KEYED = ['duplicate', 'front', 'forward', 'backward', 'back', 'delete', 'select-all', 'undo', 'redo', 'rulers', 'inspector', 'magnets', 'flowchart'];

const KEY_NAMES: Record<string, string> = { '⌫': 'Backspace', '⌦': 'Delete', '↵': 'Enter' };

/** Whether a key press is the shortcut written in glyphs (⌘ = Ctrl or Command). */
export function matchesShortcut(event: KeyboardEvent, keys: string): boolean {
  const command = keys.includes('⌘');
  const shift = keys.includes('⇧');
  const alt = keys.includes('⌥');
  const key = keys.replace(/[⌘⇧⌥]/g, '');
  if ((event.ctrlKey || event.metaKey) !== command || event.shiftKey !== shift || event.altKey !== alt) return false;
  return event.key.toLowerCase() === (KEY_NAMES[key] ?? key).toLowerCase();
}

export function keyedAction(event: KeyboardEvent): string | null {
  for (const action of KEYED) {
    const entry = CANVAS_ACTIONS[action] as CanvasAction;
    const keys = [typeof entry.keys === 'string' ? entry.keys : '', ...(entry.alsoKeys ?? [])];
    if (keys.some((k) => k && matchesShortcut(event, k))) return action;
  }
  return null;
}
