// The viewer's side of the room's keys: its own P-256 identity, the proof that it holds the link,
// the check of the host's answer, and opening the key box and the frames.
import { fromBase64Url, toBase64Url } from '../relay/base64url';
import { joinProof, verifyAdmit } from '../relay/join-proof';
import { PAIRING_LABEL, frameContext, pairingContext } from '../relay/protocol';

const subtle = () => globalThis.crypto.subtle;
const utf8 = (text: string) => new TextEncoder().encode(text);
const IV_BYTES = 12;
const HOST_KEY = /^[A-Za-z0-9_-]{1,2048}$/;

async function open(key: CryptoKey, sealed: Uint8Array, associated: string): Promise<Uint8Array> {
  if (sealed.length < IV_BYTES + 16) throw new Error('Sealed data too short');
  const plain = await subtle().decrypt(
    { name: 'AES-GCM', iv: sealed.subarray(0, IV_BYTES) as Uint8Array<ArrayBuffer>, additionalData: utf8(associated) },
    key,
    sealed.subarray(IV_BYTES) as Uint8Array<ArrayBuffer>,
  );
  return new Uint8Array(plain);
}

export interface RoomFacts {
  roomId: string;
  viewerId: string;
  hostKey: string;
}

export class ViewerKeys {
  private contentKey: CryptoKey | null = null;
  private room: RoomFacts | null = null;

  private constructor(
    private readonly pair: CryptoKeyPair,
    readonly publicKey: string,
    private readonly secret: string,
  ) {}

  static async create(secret: string): Promise<ViewerKeys> {
    const pair = (await subtle().generateKey({ name: 'ECDH', namedCurve: 'P-256' }, false, ['deriveBits'])) as CryptoKeyPair;
    const raw = new Uint8Array(await subtle().exportKey('raw', pair.publicKey));
    return new ViewerKeys(pair, toBase64Url(raw), secret);
  }

  get admitted(): boolean {
    return this.contentKey !== null;
  }

  /** The join request for this socket's room and viewer id. */
  async join(room: RoomFacts): Promise<{ type: 'join'; publicKey: string; proof: string }> {
    this.room = room;
    this.contentKey = null;
    return { type: 'join', publicKey: this.publicKey, proof: await joinProof(this.secret, room.roomId, room.viewerId, this.publicKey) };
  }

  /**
   * Takes the host's answer. False when it was not made by someone holding the link (a relay
   * standing in for the host): nothing from such an answer is used.
   */
  async welcome(keyBox: unknown, proof: unknown): Promise<boolean> {
    const room = this.room;
    if (!room || typeof keyBox !== 'string' || !HOST_KEY.test(room.hostKey)) return false;
    if (!(await verifyAdmit(this.secret, room.roomId, room.viewerId, this.publicKey, room.hostKey, keyBox, proof))) return false;
    const context = pairingContext(room.roomId, room.viewerId);
    const host = await subtle().importKey('raw', fromBase64Url(room.hostKey), { name: 'ECDH', namedCurve: 'P-256' }, false, []);
    const bits = await subtle().deriveBits({ name: 'ECDH', public: host }, this.pair.privateKey, 256);
    const material = await subtle().importKey('raw', bits, 'HKDF', false, ['deriveKey']);
    const pairKey = await subtle().deriveKey(
      { name: 'HKDF', hash: 'SHA-256', salt: utf8(context), info: utf8(PAIRING_LABEL) },
      material,
      { name: 'AES-GCM', length: 256 },
      false,
      ['decrypt'],
    );
    const raw = await open(pairKey, fromBase64Url(keyBox), context);
    if (raw.length !== 32) return false;
    this.contentKey = await subtle().importKey('raw', raw as Uint8Array<ArrayBuffer>, 'AES-GCM', false, ['decrypt']);
    return true;
  }

  /** The plaintext of a sealed frame; throws for anything the host did not seal for this place in the stream. */
  openFrame(sequence: number, sealed: Uint8Array): Promise<Uint8Array> {
    if (!this.contentKey || !this.room) throw new Error('Not admitted');
    return open(this.contentKey, sealed, frameContext(this.room.roomId, sequence));
  }
}
