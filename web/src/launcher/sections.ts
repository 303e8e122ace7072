// What the launcher's sections list, in which order: display-free rules over the stored lists and
// folder listings.
import { displayName, fileName } from '../documents/names';
import type { RecentEntry } from '../documents/drawing-lists';

export type SortOrder = 'recent' | 'name';

/** One document card or row. */
export interface DocItem {
  path: string;
  name: string;
  openedAt?: number;
  background?: string;
  thumb?: string;
  /** Listed from the recent list (it can be removed from there). */
  recent: boolean;
}

export interface FolderEntry {
  name: string;
  path: string;
  folder: boolean;
}

const contains = (text: string, filter: string): boolean => text.toLocaleLowerCase().includes(filter.trim().toLocaleLowerCase());

export const folderOf = (path: string): string => path.slice(0, Math.max(1, path.lastIndexOf('/')));

/** A path with the home folder written "~". */
export function homeShown(path: string, home: string): string {
  if (!home || home === '/') return path;
  const base = home.replace(/\/+$/, '');
  return path === base || path.startsWith(`${base}/`) ? `~${path.slice(base.length)}` : path;
}

const byName = (compare: (a: string, b: string) => number) => (a: DocItem, b: DocItem) => compare(a.name, b.name);
const newestFirst = (a: DocItem, b: DocItem) => (b.openedAt ?? 0) - (a.openedAt ?? 0);

const itemOf = (entry: RecentEntry, recent: boolean): DocItem => ({
  path: entry.path, name: entry.name, openedAt: entry.openedAt, background: entry.background, thumb: entry.thumb, recent,
});

/** Recent entries whose name or path contains the filter, in stored order or by name. */
export function recentItems(recent: readonly RecentEntry[], filter: string, sort: SortOrder, compare: (a: string, b: string) => number): DocItem[] {
  const items = recent.filter((e) => contains(e.name, filter) || contains(e.path, filter)).map((e) => itemOf(e, true));
  return sort === 'name' ? items.sort(byName(compare)) : items;
}

/** Starred paths with their recent metadata (or just their file name), by name or newest opening first. */
export function starredItems(starred: readonly string[], recent: readonly RecentEntry[], filter: string, sort: SortOrder,
  compare: (a: string, b: string) => number): DocItem[] {
  const known = new Map(recent.map((entry) => [entry.path, entry]));
  const items = starred.map((path) => {
    const entry = known.get(path);
    return entry ? itemOf(entry, false) : { path, name: displayName(fileName(path)), recent: false };
  }).filter((item) => contains(item.name, filter) || contains(item.path, filter));
  return items.sort(sort === 'name' ? byName(compare) : newestFirst);
}

/** The drawings of a folder listing whose name contains the filter, by name or by last opening. */
export function folderItems(entries: readonly FolderEntry[], recent: readonly RecentEntry[], filter: string, sort: SortOrder,
  compare: (a: string, b: string) => number): DocItem[] {
  const known = new Map(recent.map((entry) => [entry.path, entry]));
  const items = entries.filter((entry) => !entry.folder).map((entry): DocItem => {
    const seen = known.get(entry.path);
    return { path: entry.path, name: displayName(entry.name), openedAt: seen?.openedAt, background: seen?.background, thumb: seen?.thumb, recent: false };
  }).filter((item) => contains(item.name, filter));
  return items.sort(sort === 'name' ? byName(compare) : (a, b) => newestFirst(a, b) || compare(a.name, b.name));
}

/** Subfolders of a listing whose name contains the filter, by name. */
export const subfolders = (entries: readonly FolderEntry[], filter: string, compare: (a: string, b: string) => number): FolderEntry[] =>
  entries.filter((entry) => entry.folder && contains(entry.name, filter)).sort((a, b) => compare(a.name, b.name));
