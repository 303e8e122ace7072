// What quick search lists for a query, in order: open tabs, drawings found on disk, commands.
import { baseName } from '../workspace/rules';

export interface SearchTab {
  id: string;
  name: string;
  path: string | null;
  active: boolean;
}

export interface SearchCommand {
  action: string;
  title: string;
  subtitle: string;
  /** Runs only with a drawing on the canvas; left out on the start screen. */
  needsDrawing: boolean;
}

export type SearchResult =
  | { kind: 'tab'; id: string; title: string; subtitle: string }
  | { kind: 'drawing'; path: string; title: string; subtitle: string }
  | { kind: 'command'; action: string; title: string; subtitle: string };

export interface SearchInput {
  query: string;
  /** Every tab of the strip; they are listed only when there are two or more. */
  tabs: readonly SearchTab[];
  found: readonly string[];
  roots: readonly string[];
  commands: readonly SearchCommand[];
  onDrawing: boolean;
  labels: { activeTab: string; openTab: string };
}

const matches = (needle: string, ...texts: (string | null)[]) =>
  texts.some((text) => text !== null && text.toLocaleLowerCase().includes(needle));

/** The root holding a path: the deepest one, for nested roots. */
function rootOf(path: string, roots: readonly string[]): string | undefined {
  return roots.filter((root) => path.startsWith(`${root.replace(/\/+$/, '')}/`)).sort((a, b) => b.length - a.length)[0];
}

/** A drawing's folder as seen from its root: the root's name, then the folders below it. */
export function relativeFolder(path: string, roots: readonly string[]): string {
  const folder = path.slice(0, path.lastIndexOf('/')) || '/';
  const root = rootOf(path, roots);
  if (!root) return folder;
  const below = folder.slice(root.replace(/\/+$/, '').length);
  return `${baseName(root)}${below}`;
}

export function searchResults(input: SearchInput): SearchResult[] {
  const needle = input.query.trim().toLocaleLowerCase();
  const results: SearchResult[] = [];
  if (input.tabs.length >= 2) {
    for (const tab of input.tabs) {
      if (needle && !matches(needle, tab.name, tab.path)) continue;
      const label = tab.active ? input.labels.activeTab : input.labels.openTab;
      results.push({ kind: 'tab', id: tab.id, title: tab.name, subtitle: tab.path ? `${label} · ${tab.path}` : label });
    }
  }
  for (const path of input.found)
    results.push({ kind: 'drawing', path, title: baseName(path), subtitle: relativeFolder(path, input.roots) });
  if (needle) {
    for (const command of input.commands) {
      if (command.needsDrawing && !input.onDrawing) continue;
      if (matches(needle, command.title, command.subtitle))
        results.push({ kind: 'command', action: command.action, title: command.title, subtitle: command.subtitle });
    }
  }
  return results;
}
