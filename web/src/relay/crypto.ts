// The room's keys: a P-256 identity per room, a random AES-GCM content key, a pair key per viewer
// (ECDH → HKDF-SHA-256) that wraps the content key into the viewer's key box, and sealing.
import { fromBase64Url, toBase64Url } from './base64url';
import { PAIRING_LABEL, pairingContext } from './protocol';

const subtle = () => globalThis.crypto.subtle;
const utf8 = (text: string) => new TextEncoder().encode(text);
const VIEWER_KEY = /^[A-Za-z0-9_-]{1,2048}$/;
const IV_BYTES = 12;

export interface Identity {
  privateKey: CryptoKey;
  /** The raw public point, base64url without padding. */
  publicKey: string;
}

export async function makeIdentity(): Promise<Identity> {
  const pair = (await subtle().generateKey({ name: 'ECDH', namedCurve: 'P-256' }, false, ['deriveBits'])) as CryptoKeyPair;
  const raw = new Uint8Array(await subtle().exportKey('raw', pair.publicKey));
  return { privateKey: pair.privateKey, publicKey: toBase64Url(raw) };
}

export function makeContentKey(): Promise<CryptoKey> {
  return subtle().generateKey({ name: 'AES-GCM', length: 256 }, true, ['encrypt', 'decrypt']) as Promise<CryptoKey>;
}

/** The AES-GCM key shared with one viewer, from that viewer's raw P-256 public key. */
export async function pairKey(privateKey: CryptoKey, viewerKey: string, roomId: string, viewerId: string): Promise<CryptoKey> {
  if (!VIEWER_KEY.test(viewerKey)) throw new Error('Invalid key');
  const point = await subtle().importKey('raw', fromBase64Url(viewerKey), { name: 'ECDH', namedCurve: 'P-256' }, false, []);
  const shared = await subtle().deriveBits({ name: 'ECDH', public: point }, privateKey, 256);
  const material = await subtle().importKey('raw', shared, 'HKDF', false, ['deriveKey']);
  return subtle().deriveKey(
    { name: 'HKDF', hash: 'SHA-256', salt: utf8(pairingContext(roomId, viewerId)), info: utf8(PAIRING_LABEL) },
    material,
    { name: 'AES-GCM', length: 256 },
    false,
    ['encrypt'],
  );
}

/** AES-GCM of `data` with the additional text: 12 random IV bytes followed by ciphertext and tag. */
export async function seal(key: CryptoKey, data: Uint8Array<ArrayBuffer>, associated: string): Promise<Uint8Array<ArrayBuffer>> {
  const iv = globalThis.crypto.getRandomValues(new Uint8Array(IV_BYTES));
  const sealed = await subtle().encrypt({ name: 'AES-GCM', iv, additionalData: utf8(associated) }, key, data);
  const out = new Uint8Array(IV_BYTES + sealed.byteLength);
  out.set(iv);
  out.set(new Uint8Array(sealed), IV_BYTES);
  return out;
}

/** The content key sealed for one viewer, base64url without padding. */
export async function keyBox(contentKey: CryptoKey, pair: CryptoKey, roomId: string, viewerId: string): Promise<string> {
  const raw = new Uint8Array(await subtle().exportKey('raw', contentKey));
  return toBase64Url(await seal(pair, raw, pairingContext(roomId, viewerId)));
}
