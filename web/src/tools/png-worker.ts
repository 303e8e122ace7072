// Worker that encodes finished stroke rasters as PNG data URLs: WebKit encodes a canvas on the
// thread that asks, and on the page's thread that holds up frames while a stroke lands.
import type { PngRequest, PngReply } from './png-encoding';

interface WorkerScope {
  onmessage: ((event: MessageEvent<PngRequest>) => void) | null;
  postMessage(message: PngReply): void;
}
declare const FileReaderSync: { new (): { readAsDataURL(blob: Blob): string } };

const scope = self as unknown as WorkerScope;

scope.onmessage = ({ data: { id, bitmap } }) => {
  void (async () => {
    try {
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      canvas.getContext('2d')!.drawImage(bitmap, 0, 0);
      bitmap.close();
      const blob = await canvas.convertToBlob({ type: 'image/png' });
      scope.postMessage({ id, url: new FileReaderSync().readAsDataURL(blob) });
    } catch (error) {
      scope.postMessage({ id, error: String(error) });
    }
  })();
};
