// The recent and starred drawing lists in the page's local storage: newest first, the recent list
// capped, thumbnails given up first when storage is full, renames followed.
export interface RecentEntry {
  path: string;
  /** File name without a drawing extension. */
  name: string;
  openedAt: number;
  background: string;
  /** Thumbnail data URL. */
  thumb?: string;
}

export type ListStore = Pick<Storage, 'getItem' | 'setItem'>;

export const RECENT_KEY = 'recent-drawings';
export const STARRED_KEY = 'starred-drawings';
export const RECENT_LIMIT = 24;
/** When the full list does not fit, only this many entries keep their thumbnails. */
export const THUMBS_KEPT = 8;

const withoutThumb = ({ thumb: _, ...entry }: RecentEntry): RecentEntry => entry;

export class DrawingLists {
  constructor(private readonly store: ListStore, private readonly now: () => number = () => Date.now()) {}

  private read(key: string): unknown[] {
    try {
      const value = JSON.parse(this.store.getItem(key) ?? '[]') as unknown;
      return Array.isArray(value) ? value : [];
    } catch {
      return [];
    }
  }

  recent(): RecentEntry[] {
    return this.read(RECENT_KEY).filter((e): e is RecentEntry =>
      typeof e === 'object' && e !== null && typeof (e as RecentEntry).path === 'string' && typeof (e as RecentEntry).name === 'string');
  }

  /** Stores the list; on a refusal (quota) again with thumbnails on the first eight only, then with none. */
  private writeRecent(entries: RecentEntry[]): void {
    const attempts = [
      entries,
      entries.map((entry, i) => (i < THUMBS_KEPT ? entry : withoutThumb(entry))),
      entries.map(withoutThumb),
    ];
    for (const attempt of attempts) {
      try {
        this.store.setItem(RECENT_KEY, JSON.stringify(attempt));
        return;
      } catch {
        // try with less
      }
    }
  }

  /** Moves a drawing to the front; paper and thumbnail stay as they were when none are given. */
  touch(path: string, name: string, background?: string, thumb?: string): void {
    const list = this.recent();
    const previous = list.find((entry) => entry.path === path);
    const entry: RecentEntry = { path, name, openedAt: this.now(), background: background ?? previous?.background ?? 'paper' };
    const picture = thumb ?? previous?.thumb;
    if (picture) entry.thumb = picture;
    this.writeRecent([entry, ...list.filter((other) => other.path !== path)].slice(0, RECENT_LIMIT));
  }

  remove(path: string): void {
    this.writeRecent(this.recent().filter((entry) => entry.path !== path));
  }

  clear(): void {
    this.writeRecent([]);
  }

  starred(): string[] {
    return this.read(STARRED_KEY).filter((path): path is string => typeof path === 'string');
  }

  isStarred(path: string): boolean {
    return this.starred().includes(path);
  }

  /** Stars a drawing (at the front) or takes its star away; answers whether it is starred now. */
  toggleStar(path: string): boolean {
    const list = this.starred();
    const starred = !list.includes(path);
    this.store.setItem(STARRED_KEY, JSON.stringify(starred ? [path, ...list] : list.filter((other) => other !== path)));
    return starred;
  }

  /** Recent and starred entries follow a drawing to its new path and name. */
  rename(from: string, to: string, name: string): void {
    const recent = this.recent();
    if (recent.some((entry) => entry.path === from))
      this.writeRecent(recent.map((entry) => (entry.path === from ? { ...entry, path: to, name } : entry)));
    const starred = this.starred();
    if (starred.includes(from)) this.store.setItem(STARRED_KEY, JSON.stringify(starred.map((path) => (path === from ? to : path))));
  }
}
