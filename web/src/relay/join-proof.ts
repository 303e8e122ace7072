// The room link's secret: made by the host, carried only in the link's fragment (which browsers
// never send to a server), and proved by each viewer when it asks to join. The host makes a key
// box only for a request whose proof holds, and signs its answer with the same secret, so that a
// relay that knows neither cannot admit itself nor stand in for the host.
import { fromBase64Url, toBase64Url } from './base64url';
import { JOIN_LABEL, ADMIT_LABEL } from './protocol';

const SECRET_BYTES = 16;
const SECRET = /^[A-Za-z0-9_-]{22}$/;
const subtle = () => globalThis.crypto.subtle;
const utf8 = (text: string) => new TextEncoder().encode(text);

/** A new room secret, base64url (22 characters). */
export function makeRoomSecret(): string {
  return toBase64Url(globalThis.crypto.getRandomValues(new Uint8Array(SECRET_BYTES)));
}

export const isRoomSecret = (text: unknown): text is string => typeof text === 'string' && SECRET.test(text);

function secretKey(secret: string): Promise<CryptoKey> {
  if (!isRoomSecret(secret)) throw new Error('Invalid room secret');
  return subtle().importKey('raw', fromBase64Url(secret), { name: 'HMAC', hash: 'SHA-256' }, false, ['sign', 'verify']);
}

const joinText = (roomId: string, viewerId: string, viewerKey: string) => `${JOIN_LABEL}:${roomId}:${viewerId}:${viewerKey}`;
const admitText = (roomId: string, viewerId: string, viewerKey: string, hostKey: string, keyBox: string) =>
  `${ADMIT_LABEL}:${roomId}:${viewerId}:${viewerKey}:${hostKey}:${keyBox}`;

async function sign(secret: string, text: string): Promise<string> {
  return toBase64Url(new Uint8Array(await subtle().sign('HMAC', await secretKey(secret), utf8(text))));
}

async function verify(secret: string, text: string, proof: unknown): Promise<boolean> {
  if (typeof proof !== 'string' || !/^[A-Za-z0-9_-]{43}$/.test(proof)) return false;
  // HMAC verification compares in constant time.
  return subtle().verify('HMAC', await secretKey(secret), fromBase64Url(proof), utf8(text));
}

/** The viewer's proof that it holds the link: binds room, its id and its public key. */
export const joinProof = (secret: string, roomId: string, viewerId: string, viewerKey: string): Promise<string> =>
  sign(secret, joinText(roomId, viewerId, viewerKey));

export const verifyJoin = (secret: string, roomId: string, viewerId: string, viewerKey: string, proof: unknown): Promise<boolean> =>
  verify(secret, joinText(roomId, viewerId, viewerKey), proof);

/** The host's answer to one viewer: binds the host's key and the key box to that viewer's request. */
export const admitProof = (secret: string, roomId: string, viewerId: string, viewerKey: string, hostKey: string, keyBox: string): Promise<string> =>
  sign(secret, admitText(roomId, viewerId, viewerKey, hostKey, keyBox));

export const verifyAdmit = (
  secret: string, roomId: string, viewerId: string, viewerKey: string, hostKey: string, keyBox: string, proof: unknown,
): Promise<boolean> => verify(secret, admitText(roomId, viewerId, viewerKey, hostKey, keyBox), proof);
