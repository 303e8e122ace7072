// The quick actions: the PNG at scale 2 with paper, copied to the system clipboard or downloaded.
import { pngBlob } from './encode';
import type { ExportScope } from './region';

export interface QuickPage {
  render(scope: ExportScope): HTMLCanvasElement | null;
  message(text: string): void;
  t(key: string): string;
}

/** The UTC time as YYYYMMDDHHMM, the stamp of exported file names. */
export const utcStamp = (now = new Date()): string => now.toISOString().replace(/\D/g, '').slice(0, 12);

/** "sketchloom-" and the UTC time as YYYYMMDDHHMM. */
export function downloadName(prefix: string, extension: string, now = new Date()): string {
  return `${prefix}${utcStamp(now)}.${extension}`;
}

export function download(blob: Blob, name: string): void {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  // The web view reads the blob after the click returns.
  setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
}

/** Whether the clipboard takes PNG images here at all. */
function clipboardTakesImages(): boolean {
  if (typeof ClipboardItem === 'undefined' || !navigator.clipboard?.write) return false;
  const supports = (ClipboardItem as unknown as { supports?: (type: string) => boolean }).supports;
  return supports ? supports('image/png') : true;
}

/** Nothing to export: nothing happens. */
export async function exportPng(page: QuickPage, scope: ExportScope, toClipboard: boolean): Promise<void> {
  const raster = page.render(scope);
  if (!raster) return;
  let blob: Blob;
  try {
    blob = await pngBlob(raster);
  } catch {
    page.message(page.t('export.encodeFailed'));
    return;
  }
  if (toClipboard && clipboardTakesImages()) {
    try {
      await navigator.clipboard.write([new ClipboardItem({ 'image/png': blob })]);
      page.message(page.t('status.imageCopied'));
    } catch (error) {
      page.message(error instanceof Error ? error.message : String(error));
    }
    return;
  }
  download(blob, downloadName('sketchloom-', 'png'));
}
