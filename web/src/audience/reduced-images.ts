// Images the public relay sent at reduced resolution carry their source size; they are drawn back
// onto a canvas of that size so that the object keeps its own width, height and crop.
import { type FabricImage, type FabricObject, Group } from 'fabric';

const MAX_SIDE = 16384;
const MAX_PIXELS = 64_000_000;

interface Reduced {
  sketchloomSourceWidth?: unknown;
  sketchloomSourceHeight?: unknown;
}

const sourceSize = (image: Reduced): [number, number] | null => {
  const [w, h] = [image.sketchloomSourceWidth, image.sketchloomSourceHeight];
  if (typeof w !== 'number' || typeof h !== 'number') return null;
  return [w, h];
};

function imagesIn(object: FabricObject | undefined, into: FabricImage[] = []): FabricImage[] {
  if (!object) return into;
  if (object.type === 'image') into.push(object as FabricImage);
  if (object instanceof Group) for (const child of object.getObjects()) imagesIn(child, into);
  imagesIn(object.clipPath as FabricObject | undefined, into);
  return into;
}

async function restore(image: FabricImage): Promise<void> {
  const size = sourceSize(image as unknown as Reduced);
  if (!size) return;
  const [w, h] = size;
  const valid = (n: number) => Number.isInteger(n) && n > 0 && n <= MAX_SIDE;
  if (!valid(w) || !valid(h) || w * h > MAX_PIXELS) throw new Error('Invalid image resolution');
  const element = image.getElement() as HTMLImageElement;
  if (element instanceof HTMLImageElement && !element.complete) await element.decode();
  const [pw, ph] = [element.naturalWidth ?? element.width, element.naturalHeight ?? element.height];
  if (pw !== Math.max(1, Math.round(w * 0.7)) || ph !== Math.max(1, Math.round(h * 0.7))) throw new Error('Invalid image resolution');
  const full = document.createElement('canvas');
  [full.width, full.height] = [w, h];
  const ctx = full.getContext('2d')!;
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = 'high';
  ctx.drawImage(element, 0, 0, w, h);
  const { width, height } = image;
  image.setElement(full);
  image.set({ width, height });
}

/** Restores every reduced image in the objects, their children and clip paths. */
export async function restoreReducedImages(objects: readonly FabricObject[]): Promise<void> {
  for (const object of objects) for (const image of imagesIn(object)) await restore(image);
}
