// An independent viewer of a public relay room, written from the wire formats alone (Node's
// WebCrypto, zlib and fast-json-patch): it unwraps its key box, reassembles and opens frames,
// applies full scenes and patches, and keeps the assets it was sent.
import { createHmac, timingSafeEqual } from 'node:crypto';
import { gunzipSync } from 'node:zlib';
import jsonpatch from 'fast-json-patch';

// Shared with the host: domain-separation texts of key boxes and frames.
export const PAIRING_LABEL = 'sketchloom-pair-v2';
export const FRAME_LABEL = 'sketchloom-frame-v2';
export const JOIN_LABEL = 'quillary-join-v1';
export const ADMIT_LABEL = 'quillary-admit-v1';

/** HMAC-SHA-256 with the link's secret, base64url. */
export const linkProof = (secret, text) => createHmac('sha256', Buffer.from(secret, 'base64url')).update(text).digest('base64url');

/** The secret of a room link ("…/live/#abcd-efgh.secret"). */
export const linkSecret = (link) => link.split('.').at(-1);

const { subtle } = globalThis.crypto;
const ASSET_KEYS = new Set(['src', 'source', 'preview']);
const utf8 = (text) => new TextEncoder().encode(text);
const b64url = (bytes) => Buffer.from(bytes).toString('base64url');
const unb64url = (text) => new Uint8Array(Buffer.from(text, 'base64url'));

/** AES-GCM open of IV ‖ ciphertext with the additional text; throws when anything does not match. */
export async function open(key, sealed, associated) {
  const bytes = new Uint8Array(sealed);
  const plain = await subtle.decrypt({ name: 'AES-GCM', iv: bytes.subarray(0, 12), additionalData: utf8(associated) }, key, bytes.subarray(12));
  return new Uint8Array(plain);
}

/** The frame plaintext's update: "SK2", gzip flag, raw length, payload. */
export function parseFrame(plain) {
  if (Buffer.from(plain.subarray(0, 3)).toString('latin1') !== 'SK2') throw new Error('not a frame');
  const view = new DataView(plain.buffer, plain.byteOffset, plain.byteLength);
  const gzipped = plain[3] === 1;
  const length = view.getUint32(4);
  const payload = plain.subarray(8);
  const json = gzipped ? gunzipSync(payload) : Buffer.from(payload);
  if (json.length !== length) throw new Error(`frame length ${json.length} ≠ ${length}`);
  return { gzipped, update: JSON.parse(json.toString('utf8')) };
}

export class ViewerDecoder {
  /** The decoded updates in order, each with `gzipped` and `chunks`. */
  updates = [];
  scene = null;
  assets = new Map();
  revision = 0;
  #keys;
  #contentKey = null;
  #roomId = null;
  #partial = new Map();

  /** The room facts the service sent on connecting: roomId, viewerId, hostKey. */
  room = null;
  #secret = '';

  static async create(secret = '') {
    const decoder = new ViewerDecoder();
    decoder.#secret = secret;
    decoder.#keys = await subtle.generateKey({ name: 'ECDH', namedCurve: 'P-256' }, false, ['deriveBits']);
    decoder.publicKey = b64url(await subtle.exportKey('raw', decoder.#keys.publicKey));
    return decoder;
  }

  /** The join request: the public key and the proof of holding the link's secret. */
  async joinRequest() {
    const { roomId, viewerId } = this.room;
    const proof = linkProof(this.#secret || 'AAAAAAAAAAAAAAAAAAAAAA', `${JOIN_LABEL}:${roomId}:${viewerId}:${this.publicKey}`);
    return { type: 'join', publicKey: this.publicKey, proof };
  }

  /** Checks the host's signature over the answer, derives the pair key from the host's public key and opens the key box. */
  async admit({ keyBox, proof }) {
    const { roomId, viewerId, hostKey } = this.room;
    const expected = Buffer.from(linkProof(this.#secret, `${ADMIT_LABEL}:${roomId}:${viewerId}:${this.publicKey}:${hostKey}:${keyBox}`));
    if (typeof proof !== 'string' || proof.length !== expected.length || !timingSafeEqual(Buffer.from(proof), expected)) {
      throw new Error('the answer was not made with the link\'s secret');
    }
    const context = `${PAIRING_LABEL}:${roomId}:${viewerId}`;
    const host = await subtle.importKey('raw', unb64url(hostKey), { name: 'ECDH', namedCurve: 'P-256' }, false, []);
    const bits = await subtle.deriveBits({ name: 'ECDH', public: host }, this.#keys.privateKey, 256);
    const material = await subtle.importKey('raw', bits, 'HKDF', false, ['deriveKey']);
    const pair = await subtle.deriveKey({ name: 'HKDF', hash: 'SHA-256', salt: utf8(context), info: utf8(PAIRING_LABEL) },
      material, { name: 'AES-GCM', length: 256 }, false, ['decrypt']);
    const raw = await open(pair, unb64url(keyBox), context);
    if (raw.length !== 32) throw new Error('content key is not 256 bits');
    this.#contentKey = await subtle.importKey('raw', raw, 'AES-GCM', false, ['decrypt']);
    this.#roomId = roomId;
  }

  /** Takes one binary chunk; answers the update when it completed a frame, else null. */
  async receive(chunk) {
    const bytes = new Uint8Array(chunk);
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const [sequence, index, count] = [view.getUint32(0), view.getUint16(4), view.getUint16(6)];
    const parts = this.#partial.get(sequence) ?? [];
    parts[index] = bytes.subarray(8);
    this.#partial.set(sequence, parts);
    if (parts.filter(Boolean).length < count) return null;
    this.#partial.delete(sequence);
    // Frames abandoned half-way never complete; what is older than a finished one is gone.
    for (const older of this.#partial.keys()) if (older < sequence) this.#partial.delete(older);
    const plain = await open(this.#contentKey, Buffer.concat(parts), `${FRAME_LABEL}:${this.#roomId}:${sequence}`);
    const { gzipped, update } = parseFrame(plain);
    if (update.revision !== sequence) throw new Error(`revision ${update.revision} in frame ${sequence}`);
    this.apply(update);
    this.updates.push({ ...update, gzipped, chunks: count });
    return update;
  }

  apply(update) {
    if (update.version !== 2) throw new Error(`update version ${update.version}`);
    if (update.reset) {
      this.scene = structuredClone(update.scene);
      this.assets = new Map();
    } else {
      if (this.scene === null || update.baseRevision !== this.revision) {
        throw new Error(`delta on ${update.baseRevision} while holding ${this.revision}`);
      }
      this.scene = jsonpatch.applyPatch(this.scene, update.ops, true, false).newDocument;
    }
    for (const [id, url] of Object.entries(update.assets)) this.assets.set(id, url);
    for (const id of update.dropAssets) this.assets.delete(id);
    this.revision = update.revision;
  }

  /** The scene with every asset id replaced by its data URL. */
  resolved() {
    const swap = (value, key) => {
      if (ASSET_KEYS.has(key) && typeof value === 'string' && value.startsWith('asset:')) {
        const url = this.assets.get(value.slice(6));
        if (!url) throw new Error(`missing asset ${value}`);
        return url;
      }
      if (Array.isArray(value)) return value.map((item) => swap(item, null));
      if (value && typeof value === 'object') return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, swap(v, k)]));
      return value;
    };
    return swap(this.scene);
  }
}
