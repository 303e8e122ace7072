// PNG data URLs of finished stroke rasters, as the drawing file keeps them. WebKit encodes a canvas
// on the thread that asks, which holds up frames while a stroke lands; so the page hands a copy of
// the pixels to a worker, and encodes on its own thread only where no worker can do it.

export interface PngRequest {
  id: number;
  bitmap: ImageBitmap;
}

export type PngReply = { id: number; url: string } | { id: number; error: string };

interface Waiting {
  raster: HTMLCanvasElement;
  done: (url: string) => void;
  fail: (error: unknown) => void;
}

const WORKER_URL = 'png-worker.js';

/** The worker once started; null where none can run (then every raster is encoded here). */
let worker: Worker | null | undefined;
let nextId = 0;
const waiting = new Map<number, Waiting>();

/** Encodes on the page's own thread. */
async function encodeHere(raster: HTMLCanvasElement): Promise<string> {
  const blob = await new Promise<Blob | null>((done) => raster.toBlob(done, 'image/png'));
  if (!blob) throw new Error('The stroke could not be encoded');
  return new Promise<string>((done, fail) => {
    const reader = new FileReader();
    reader.onload = () => done(String(reader.result));
    reader.onerror = () => fail(reader.error);
    reader.readAsDataURL(blob);
  });
}

/** Settles a request here, as the worker cannot. */
function settleHere({ raster, done, fail }: Waiting): void {
  encodeHere(raster).then(done, fail);
}

/** The worker is unusable (not served, no OffscreenCanvas): what waits is encoded here. */
function giveUp(): void {
  worker?.terminate();
  worker = null;
  const left = [...waiting.values()];
  waiting.clear();
  for (const request of left) settleHere(request);
}

function startWorker(): Worker | null {
  if (worker !== undefined) return worker;
  try {
    worker = new Worker(new URL(WORKER_URL, document.baseURI));
  } catch {
    return (worker = null);
  }
  worker.onmessage = ({ data }: MessageEvent<PngReply>) => {
    const request = waiting.get(data.id);
    if (!request) return;
    waiting.delete(data.id);
    if ('url' in data) return request.done(data.url);
    console.warn('PNG worker unavailable:', data.error);
    settleHere(request);
    giveUp();
  };
  worker.onerror = (event) => {
    event.preventDefault();
    giveUp();
  };
  return worker;
}

/** The raster as a PNG data URL, the same one `toDataURL('image/png')` gives. */
export async function pngDataUrl(raster: HTMLCanvasElement): Promise<string> {
  const encoder = typeof OffscreenCanvas === 'function' ? startWorker() : null;
  if (!encoder) return encodeHere(raster);
  const bitmap = await createImageBitmap(raster);
  return new Promise<string>((done, fail) => {
    const request = { raster, done, fail };
    // The worker may have failed while the copy was made.
    if (worker !== encoder) {
      bitmap.close();
      return settleHere(request);
    }
    const id = (nextId += 1);
    waiting.set(id, request);
    encoder.postMessage({ id, bitmap } satisfies PngRequest, [bitmap]);
  });
}
