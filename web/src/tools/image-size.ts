// The size rules of inserted images.
export const IMAGE_TOO_LARGE = 'Image dimensions too large';
export const IMAGE_READ_FAILED = 'Image read failed';
export const IMAGE_ENCODING_FAILED = 'Image encoding failed';
export const UNSUPPORTED_IMAGE = 'Unsupported image source';

export function checkImageSize(width: number, height: number): void {
  const ok = (n: number) => Number.isInteger(n) && n >= 1 && n <= 16384;
  if (!ok(width) || !ok(height) || width * height > 64_000_000) throw new Error(IMAGE_TOO_LARGE);
}

export const insertionScale = (width: number, height: number): number => Math.min(1, 420 / Math.max(width, height));
