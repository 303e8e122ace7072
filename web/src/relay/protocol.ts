// The fixed parts of the public relay protocol: texts shared with the viewers, and the limits.

/** Domain separation of the key boxes and the frames; the relay's viewer page uses the same texts. */
export const PAIRING_LABEL = 'sketchloom-pair-v2';
export const FRAME_LABEL = 'sketchloom-frame-v2';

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

/** The room link viewers open: base + "/live/#" + the code as "abcd-rest". */
export const roomLink = (base: string, code: string): string => `${base}/live/#${code.slice(0, 4)}-${code.slice(4)}`;

/** The additional text that binds a frame to its room and its place in the stream. */
export const frameContext = (roomId: string, sequence: number): string => `${FRAME_LABEL}:${roomId}:${sequence}`;

/** The additional text (and HKDF salt) that binds a key box to one viewer of one room. */
export const pairingContext = (roomId: string, viewerId: string): string => `${PAIRING_LABEL}:${roomId}:${viewerId}`;
