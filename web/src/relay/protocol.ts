// The fixed parts of the public relay protocol: texts shared with the viewers, and the limits.

/** Domain separation of the key boxes and the frames; the relay's viewer page uses the same texts. */
export const PAIRING_LABEL = 'sketchloom-pair-v2';
export const FRAME_LABEL = 'sketchloom-frame-v2';
/** Domain separation of the join proof and the host's answer, keyed with the link's secret. */
export const JOIN_LABEL = 'quillary-join-v1';
export const ADMIT_LABEL = 'quillary-admit-v1';

export const PROTOCOL = 2;
export const UPDATE_VERSION = 2;

const MIB = 1024 * 1024;
export const LIMITS = {
  sceneBytes: 8 * MIB - 1024,
  updateBytes: 8 * MIB,
  sealedBytes: 8 * MIB + 64,
  assetText: 16 * MIB,
  chunkBytes: 65536,
  gzipMinBytes: 1024,
  gzipReadBytes: 8 * MIB + 65536,
  bufferedBytes: 524288,
} as const;

/**
 * The room link viewers open: base + "/live/#" + the code as "abcd-rest", then "." and the room's
 * secret. The fragment never reaches a server, so the secret stays between host and viewers.
 */
export const roomLink = (base: string, code: string, secret: string): string =>
  `${base}/live/#${code.slice(0, 4)}-${code.slice(4)}.${secret}`;

/** The code and secret of a link's fragment ("#abcd-efgh.secret"), or null. */
export function parseRoomFragment(fragment: string): { code: string; secret: string } | null {
  const match = /^#?([A-Za-z0-9]{4})-([A-Za-z0-9]+)\.([A-Za-z0-9_-]{22})$/.exec(fragment.trim());
  return match ? { code: `${match[1]}${match[2]}`.toLowerCase(), secret: match[3]! } : null;
}

/** The additional text that binds a frame to its room and its place in the stream. */
export const frameContext = (roomId: string, sequence: number): string => `${FRAME_LABEL}:${roomId}:${sequence}`;

/** The additional text (and HKDF salt) that binds a key box to one viewer of one room. */
export const pairingContext = (roomId: string, viewerId: string): string => `${PAIRING_LABEL}:${roomId}:${viewerId}`;
