// The recent and starred drawing lists kept in the page's local storage.
export interface RecentEntry {
  path: string;
  name: string;
  background: string;
  openedAt: number;
}

const recentKey = 'recent-drawings';
const starredKey = 'starred-drawings';
const keep = 40;

function read<T>(key: string): T[] {
  try {
    const value = JSON.parse(localStorage.getItem(key) ?? '[]') as unknown;
    return Array.isArray(value) ? (value as T[]) : [];
  } catch {
    return [];
  }
}

export const recentDrawings = (): RecentEntry[] => read<RecentEntry>(recentKey).filter((e) => typeof e?.path === 'string');

/** Puts a drawing at the top of the recent list. */
export function touchRecent(path: string, name: string, background: string): void {
  const rest = recentDrawings().filter((entry) => entry.path !== path);
  localStorage.setItem(recentKey, JSON.stringify([{ path, name, background, openedAt: Date.now() }, ...rest].slice(0, keep)));
}

/** Recent and starred entries follow a rename. */
export function renameRecent(from: string, to: string, name: string): void {
  localStorage.setItem(recentKey, JSON.stringify(recentDrawings().map((e) => (e.path === from ? { ...e, path: to, name } : e))));
  const starred = read<unknown>(starredKey).map((e) =>
    e === from ? to : typeof e === 'object' && e && (e as { path?: unknown }).path === from ? { ...e, path: to, name } : e,
  );
  localStorage.setItem(starredKey, JSON.stringify(starred));
}

export function rememberLast(projectId: string, path: string): void {
  localStorage.setItem(`last:${projectId}`, path);
}
