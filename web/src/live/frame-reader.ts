// Frames as they arrive: binary chunks put together by sequence number, then, once opened, the
// plaintext read back into its update message ("SK2", gzip flag, raw length, payload).
import { LIMITS } from '../relay/protocol';

const HEADER_BYTES = 8;
const MOST_CHUNKS = Math.ceil(LIMITS.sealedBytes / LIMITS.chunkBytes);
/** Frames being put together at once; an abandoned frame never completes and is dropped. */
const PARTIAL_FRAMES = 3;

export class FrameAssembler {
  private partial = new Map<number, { count: number; parts: (Uint8Array | undefined)[]; received: number }>();
  private newest = 0;

  /** Takes one chunk; answers the sealed frame when it completed one. Throws for a malformed chunk. */
  add(chunk: ArrayBuffer): { sequence: number; sealed: Uint8Array } | null {
    if (chunk.byteLength <= HEADER_BYTES || chunk.byteLength > HEADER_BYTES + LIMITS.chunkBytes) throw new Error('Invalid chunk');
    const view = new DataView(chunk);
    const [sequence, index, count] = [view.getUint32(0), view.getUint16(4), view.getUint16(6)];
    if (sequence < 1 || count < 1 || count > MOST_CHUNKS || index >= count) throw new Error('Invalid chunk');
    if (sequence <= this.newest) return null; // older than a completed frame: never needed again
    let frame = this.partial.get(sequence);
    if (!frame) {
      frame = { count, parts: new Array(count), received: 0 };
      this.partial.set(sequence, frame);
      while (this.partial.size > PARTIAL_FRAMES) this.partial.delete(Math.min(...this.partial.keys()));
    }
    if (frame.count !== count) throw new Error('Invalid chunk');
    if (!frame.parts[index]) frame.received += 1;
    frame.parts[index] = new Uint8Array(chunk, HEADER_BYTES);
    if (frame.received < count) return null;
    this.partial.delete(sequence);
    const size = frame.parts.reduce((sum, part) => sum + part!.length, 0);
    const sealed = new Uint8Array(size);
    let at = 0;
    for (const part of frame.parts) {
      sealed.set(part!, at);
      at += part!.length;
    }
    return { sequence, sealed };
  }

  /**
   * The frame of that sequence opened: older ones are of no use any more. Only a frame that opened
   * may move this on, or one forged frame with a high number would silence the real ones.
   */
  opened(sequence: number): void {
    this.newest = Math.max(this.newest, sequence);
    for (const older of this.partial.keys()) if (older <= sequence) this.partial.delete(older);
  }

  /** Starts over (a new connection numbers nothing it can rely on). */
  reset(): void {
    this.partial.clear();
    this.newest = 0;
  }
}

async function gunzip(data: Uint8Array, expected: number): Promise<Uint8Array> {
  const stream = new Blob([data as BlobPart]).stream().pipeThrough(new DecompressionStream('gzip'));
  const reader = stream.getReader();
  const out = new Uint8Array(expected);
  let at = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    if (at + value.length > expected) {
      await reader.cancel();
      throw new Error('Frame length mismatch');
    }
    out.set(value, at);
    at += value.length;
  }
  if (at !== expected) throw new Error('Frame length mismatch');
  return out;
}

/** The update message of a frame's plaintext. */
export async function readFrame(plain: Uint8Array): Promise<unknown> {
  if (plain.length < HEADER_BYTES || String.fromCharCode(plain[0]!, plain[1]!, plain[2]!) !== 'SK2') throw new Error('Not a frame');
  const flag = plain[3];
  const length = new DataView(plain.buffer, plain.byteOffset, plain.byteLength).getUint32(4);
  if ((flag !== 0 && flag !== 1) || length > LIMITS.updateBytes) throw new Error('Invalid frame');
  const payload = plain.subarray(HEADER_BYTES);
  const json = flag === 1 ? await gunzip(payload, length) : payload;
  if (json.length !== length) throw new Error('Frame length mismatch');
  return JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(json));
}
