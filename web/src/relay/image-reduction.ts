// Images travel at 0.7 of their size as WebP (quality 0.6), re-encoded once per distinct source
// while that source stays on the canvas; viewers scale them back by the source size.
import type { JsonRecord } from './scene';
import { isImageDataUrl } from './scene';

const SCALE = 0.7;
const QUALITY = 0.6;
const MAX_SIDE = 16384;
const MAX_PIXELS = 64_000_000;

interface Reduced {
  src: string;
  width: number;
  height: number;
}

async function reduce(src: string): Promise<Reduced | null> {
  try {
    const image = new Image();
    image.src = src;
    await image.decode();
    const { naturalWidth: width, naturalHeight: height } = image;
    if (width > MAX_SIDE || height > MAX_SIDE || width * height > MAX_PIXELS) throw new Error('Image dimensions too large');
    const canvas = document.createElement('canvas');
    canvas.width = Math.max(1, Math.round(width * SCALE));
    canvas.height = Math.max(1, Math.round(height * SCALE));
    const context = canvas.getContext('2d');
    if (!context || !width || !height) return null;
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = 'high';
    context.drawImage(image, 0, 0, canvas.width, canvas.height);
    const out = canvas.toDataURL('image/webp', QUALITY);
    // An engine without a WebP encoder answers PNG, which can outweigh the source: keep the smaller.
    const useful = out.startsWith('data:image/webp') || out.length < src.length;
    return isImageDataUrl(out) && useful ? { src: out, width, height } : null;
  } catch {
    // An image that cannot be reduced is sent as it is.
    return null;
  }
}

const isImage = (record: JsonRecord) => typeof record.type === 'string' && record.type.toLowerCase() === 'image';

export class ImageReducer {
  private cache = new Map<string, Promise<Reduced | null>>();

  /** Reduces the images of these records (group members and clip paths too) in place. */
  async apply(records: Iterable<JsonRecord>): Promise<void> {
    const inUse = new Map<string, Promise<Reduced | null>>();
    const visit = async (record: JsonRecord): Promise<void> => {
      if (isImage(record) && isImageDataUrl(record.src)) {
        const src = record.src;
        const reduced = inUse.get(src) ?? this.cache.get(src) ?? reduce(src);
        inUse.set(src, reduced);
        const result = await reduced;
        if (result) Object.assign(record, { src: result.src, sketchloomSourceWidth: result.width, sketchloomSourceHeight: result.height });
      }
      if (Array.isArray(record.objects)) {
        for (const child of record.objects) if (typeof child === 'object' && child) await visit(child as JsonRecord);
      }
      // A clip path is an object of its own and may be (or hold) an image.
      if (typeof record.clipPath === 'object' && record.clipPath) await visit(record.clipPath as JsonRecord);
    };
    for (const record of records) await visit(record);
    this.cache = inUse;
  }
}
