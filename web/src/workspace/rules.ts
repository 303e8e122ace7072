// The workspace tree's rules, apart from the page: which roots it shows, which folders are open,
// which entries a folder shows under a filter and what an empty folder says.

export interface Project {
  id: string;
  name: string;
  roots: string[];
}

export interface Entry {
  path: string;
  name: string;
  folder: boolean;
}

/** The name the native store gives the built-in project; shown in the page's own language. */
export const BUILT_IN_PROJECT_NAME = '我的工作区';

/** Every project's roots, each once, in order. */
export function unionRoots(projects: readonly Project[]): string[] {
  return [...new Set(projects.flatMap((project) => project.roots))];
}

/** The current project: the one asked for when it still exists, else the first. */
export function currentProject(projects: readonly Project[], wanted: string | null): Project {
  return projects.find((project) => project.id === wanted) ?? projects[0] ?? { id: 'default', name: BUILT_IN_PROJECT_NAME, roots: [] };
}

export const expandedKey = (projectId: string, path: string): string => `expanded:${projectId}:${path}`;

/** Whether a folder shows its contents: roots are open unless remembered closed, other folders the reverse. */
export function folderOpen(remembered: string | null, isRoot: boolean, filtering: boolean): boolean {
  if (filtering) return true;
  if (remembered === 'yes') return true;
  if (remembered === 'no') return false;
  return isRoot;
}

/** Drawing names without their extension. */
export const drawingLabel = (name: string): string => name.replace(/\.(quillary|sketchloom|json)$/i, '');

const contains = (text: string, needle: string) => text.toLocaleLowerCase().includes(needle.toLocaleLowerCase());

/** What a listed folder shows: everything without a filter, else only the drawings whose name matches. */
export function visibleEntries(entries: readonly Entry[], filter: string): { folders: Entry[]; drawings: Entry[] } {
  const needle = filter.trim();
  const folders = entries.filter((entry) => entry.folder);
  const drawings = entries.filter((entry) => !entry.folder);
  if (!needle) return { folders, drawings };
  return { folders, drawings: drawings.filter((entry) => contains(drawingLabel(entry.name), needle)) };
}

/** The text of a folder that shows nothing. */
export const emptyKey = (filter: string): 'tree.emptyFolder' | 'tree.noMatch' => (filter.trim() ? 'tree.noMatch' : 'tree.emptyFolder');

export interface OpenTab {
  path: string | null;
  dirty: boolean;
  active: boolean;
}

/** How a drawing's row is marked: open in a tab, with unsaved changes, the active document. */
export function rowMarks(path: string, tabs: readonly OpenTab[]): { open: boolean; dirty: boolean; active: boolean } {
  const tab = tabs.find((candidate) => candidate.path === path);
  return { open: !!tab, dirty: !!tab?.dirty, active: !!tab?.active };
}

/** The last component of a path. */
export const baseName = (path: string): string => path.replace(/\/+$/, '').split('/').pop() || path;

