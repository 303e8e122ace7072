// The page's recent and starred lists (kept in local storage) and the last drawing per project.
import { DrawingLists } from './drawing-lists';

let lists: DrawingLists | undefined;
/** Made on first use: modules that import this one also run where there is no local storage. */
export const drawingLists = (): DrawingLists => (lists ??= new DrawingLists(localStorage));

/** Puts a drawing at the top of the recent list, with a thumbnail when there is one. */
export function touchRecent(path: string, name: string, background: string, thumb?: string | null): void {
  drawingLists().touch(path, name, background, thumb ?? undefined);
}

/** Recent and starred entries follow a rename. */
export function renameRecent(from: string, to: string, name: string): void {
  drawingLists().rename(from, to, name);
}

export function rememberLast(projectId: string, path: string): void {
  localStorage.setItem(`last:${projectId}`, path);
}
