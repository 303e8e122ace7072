// Documents that reach the page from outside: files dropped on the window and documents handed
// over by the system (the open queue).
import { invoke } from '../native';
import type { Documents } from '../documents/lifecycle';
import { isImagePath, isOpenablePath } from '../documents/names';

/** Dropped paths in order: drawings are opened (stopping at the first failure), images inserted. */
export async function handleDrop(docs: Documents, paths: string[], x: number, y: number): Promise<void> {
  for (const path of paths) {
    if (isOpenablePath(path)) {
      await docs.open(path);
    } else if (isImagePath(path)) {
      if (docs.active?.kind !== 'canvas') await docs.newDrawing();
      const dataUrl = await invoke<string>('dropped_image', { path });
      await docs.engine.insertImage(dataUrl, x, y);
    }
  }
}

/** Opens every document waiting in the native open queue, stopping at the first failure. */
export async function drainOpenQueue(docs: Documents): Promise<void> {
  const paths = await invoke<string[]>('document_open_queue');
  for (const path of paths) await docs.open(path);
}
