// Pasted and dropped images: size checks, WebP unless the original is smaller, centred at a point.
import { FabricImage, type Point } from 'fabric';
import { type ToolHost, addCreated } from './host';
import { IMAGE_ENCODING_FAILED, IMAGE_READ_FAILED, UNSUPPORTED_IMAGE, checkImageSize, insertionScale } from './image-size';

const KEEPABLE = ['image/png', 'image/jpeg', 'image/webp'];

const readDataUrl = (blob: Blob): Promise<string> =>
  new Promise((done, fail) => {
    const reader = new FileReader();
    reader.onload = () => done(reader.result as string);
    reader.onerror = () => fail(new Error(IMAGE_READ_FAILED));
    reader.readAsDataURL(blob);
  });

/** The data URL an image file is stored with: WebP at quality 0.8, or the file's own data when no larger. */
export async function imageSource(file: Blob): Promise<{ src: string; width: number; height: number }> {
  if (!file.type.startsWith('image/')) throw new Error(UNSUPPORTED_IMAGE);
  let bitmap: ImageBitmap;
  try {
    bitmap = await createImageBitmap(file);
  } catch {
    throw new Error(IMAGE_READ_FAILED);
  }
  const { width, height } = bitmap;
  try {
    checkImageSize(width, height);
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const ctx = canvas.getContext('2d')!;
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = 'high';
    ctx.drawImage(bitmap, 0, 0);
    const webp = await new Promise<Blob | null>((done) => canvas.toBlob(done, 'image/webp', 0.8));
    if (!webp) throw new Error(IMAGE_ENCODING_FAILED);
    const keep = KEEPABLE.includes(file.type) && file.size <= webp.size;
    return { src: await readDataUrl(keep ? file : webp), width, height };
  } finally {
    bitmap.close();
  }
}

async function placedImage(file: Blob, centre: Point): Promise<FabricImage> {
  const { src, width, height } = await imageSource(file);
  const image = await FabricImage.fromURL(src);
  const scale = insertionScale(width, height);
  image.set({ originX: 'left', originY: 'top', scaleX: scale, scaleY: scale, left: centre.x - (width * scale) / 2, top: centre.y - (height * scale) / 2 });
  return Object.assign(image, { sketchloomKind: 'image' });
}

/**
 * Inserts an image (or the one a pending read gives, if any) centred at a scene point into the
 * drawing shown now; errors are shown in the message line and nothing is added.
 */
export function insertImage(host: ToolHost, file: Blob | Promise<Blob | null>, centre: Point): Promise<void> {
  const image = Promise.resolve(file)
    .then((blob) => blob && placedImage(blob, centre))
    .catch((error: unknown) => {
      host.message(error instanceof Error ? error.message : String(error));
      return null;
    });
  return host.later(image, (placed) => {
    if (!placed) return;
    host.beginEdit();
    addCreated(host, placed, true);
  });
}
