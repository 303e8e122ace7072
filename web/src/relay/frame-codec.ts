// The plaintext of a frame — "SK2", a gzip flag, the raw JSON length, the payload — and the chunks
// a sealed frame travels in.
import { LIMITS } from './protocol';

export const FRAME_MAGIC = 'SK2';
const HEADER_BYTES = 8;

/** Whether this page can gzip (WebKit and Node both offer CompressionStream, older engines not). */
export const canGzip = (): boolean => typeof globalThis.CompressionStream === 'function';

/** gzip of `data`, or null when the result would exceed `limit` bytes. */
async function gzip(data: Uint8Array, limit: number): Promise<Uint8Array | null> {
  const stream = new Blob([data as BlobPart]).stream().pipeThrough(new CompressionStream('gzip'));
  const reader = stream.getReader();
  const parts: Uint8Array[] = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.length;
    if (size > limit) {
      await reader.cancel();
      return null;
    }
    parts.push(value);
  }
  const out = new Uint8Array(size);
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

/** The frame plaintext of an update; gzip only when allowed, worth it and possible. */
export async function encodeFrame(update: unknown, gzipAllowed: boolean): Promise<Uint8Array<ArrayBuffer>> {
  const json = new TextEncoder().encode(JSON.stringify(update));
  if (json.length > LIMITS.updateBytes) throw new Error('Scene update too large');
  let payload: Uint8Array = json;
  if (gzipAllowed && json.length >= LIMITS.gzipMinBytes && canGzip()) {
    const packed = await gzip(json, LIMITS.gzipReadBytes);
    if (packed && packed.length <= 0.9 * json.length - 64) payload = packed;
  }
  const frame = new Uint8Array(HEADER_BYTES + payload.length);
  frame.set(new TextEncoder().encode(FRAME_MAGIC));
  frame[3] = payload === json ? 0 : 1;
  new DataView(frame.buffer).setUint32(4, json.length);
  frame.set(payload, HEADER_BYTES);
  return frame;
}

/** A sealed frame cut into binary messages: sequence, index, count, then up to 64 KiB of it. */
export function chunkFrame(sequence: number, sealed: Uint8Array): Uint8Array<ArrayBuffer>[] {
  if (sealed.length > LIMITS.sealedBytes) throw new Error('Scene too large');
  const count = Math.max(1, Math.ceil(sealed.length / LIMITS.chunkBytes));
  return Array.from({ length: count }, (_, index) => {
    const part = sealed.subarray(index * LIMITS.chunkBytes, (index + 1) * LIMITS.chunkBytes);
    const chunk = new Uint8Array(HEADER_BYTES + part.length);
    const view = new DataView(chunk.buffer);
    view.setUint32(0, sequence);
    view.setUint16(4, index);
    view.setUint16(6, count);
    chunk.set(part, HEADER_BYTES);
    return chunk;
  });
}
