// Encoding rasters: blobs for the clipboard and downloads, base64 for the native writer, and the
// data URLs of thumbnails and frames; and a data URL's bytes back as a blob.

/** "PNG encoding failed" (translated) is what the user sees when this rejects. */
export function pngBlob(canvas: HTMLCanvasElement): Promise<Blob> {
  return new Promise((resolve, reject) =>
    canvas.toBlob((blob) => (blob && blob.size ? resolve(blob) : reject(new Error('PNG encoding failed'))), 'image/png'),
  );
}

/** The base64 text of a data URL (no prefix). */
export const dataUrlBase64 = (url: string): string => url.slice(url.indexOf(',') + 1);

/** Standard base64 of a blob's bytes. */
export async function blobBase64(blob: Blob): Promise<string> {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  let binary = '';
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) binary += String.fromCharCode(...bytes.subarray(i, i + chunk));
  return btoa(binary);
}

/**
 * A WebP data URL, or a PNG one where the canvas cannot really encode WebP: browsers without an
 * encoder answer with a PNG under any asked type, so the bytes are checked for the RIFF/WEBP header
 * too. A PNG answered as such is kept rather than encoded again.
 */
export function webpOrPngDataUrl(canvas: HTMLCanvasElement, quality: number): string {
  const url = canvas.toDataURL('image/webp', quality);
  if (url.startsWith('data:image/png;')) return url;
  const head = url.startsWith('data:image/webp;base64,') ? atob(dataUrlBase64(url).slice(0, 16)) : '';
  return head.startsWith('RIFF') && head.slice(8, 12) === 'WEBP' ? url : canvas.toDataURL('image/png');
}

/** A raster of the given size with a 2D context. */
export function raster(width: number, height: number): { canvas: HTMLCanvasElement; ctx: CanvasRenderingContext2D } {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error('Canvas 2D unavailable');
  return { canvas, ctx };
}

/** A data URL's bytes (the page may not fetch data URLs). */
export function blobOf(dataUrl: string): Blob {
  const comma = dataUrl.indexOf(',');
  const header = dataUrl.slice(5, comma);
  const type = header.split(';')[0] ?? '';
  const body = dataUrl.slice(comma + 1);
  if (!header.endsWith(';base64')) return new Blob([decodeURIComponent(body)], { type });
  const binary = atob(body);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return new Blob([bytes], { type });
}
