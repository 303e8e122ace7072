/// <reference types="node" />
// Frames as the independent viewer reads them: encoding with gzip only when it pays, sealing bound
// to room and sequence, chunking, and key boxes that only the intended viewer can open.
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { describe, test } from 'node:test';
import { ViewerDecoder, open, parseFrame } from '../../tests/support/relay/viewer.mjs';
import { keyBox, makeContentKey, makeIdentity, pairKey, seal } from '../src/relay/crypto';
import { chunkFrame, encodeFrame } from '../src/relay/frame-codec';
import { admitProof, makeRoomSecret } from '../src/relay/join-proof';
import { frameContext } from '../src/relay/protocol';

const update = (text: string) => ({ version: 2, revision: 1, baseRevision: 0, reset: true, assets: {}, dropAssets: [], note: text });

/** Random printable text: gzip saves little on it, and on a short one less than its own overhead. */
const noise = (length: number) =>
  Array.from(randomBytes(length), (b) => String.fromCharCode(0x21 + (b % 94))).join('').replace(/["\\]/g, '~');

describe('frame encoding', () => {
  const cases: [string, string, boolean, boolean][] = [
    ['repetitive text when allowed', 'ab'.repeat(5000), true, true],
    ['the same text when the service does not allow gzip', 'ab'.repeat(5000), false, false],
    ['a payload under 1024 bytes', 'ab'.repeat(300), true, false],
    ['random text that gzip shrinks by less than 10 % + 64 bytes', noise(1000), true, false],
  ];
  for (const [name, text, allowed, gzipped] of cases) {
    test(`${name}: ${gzipped ? 'gzip' : 'raw'}`, async () => {
      const frame = await encodeFrame(update(text), allowed);
      const raw = new TextEncoder().encode(JSON.stringify(update(text)));
      const parsed = parseFrame(frame);
      assert.equal(parsed.gzipped, gzipped);
      assert.deepEqual(parsed.update, update(text));
      assert.equal(new DataView(frame.buffer).getUint32(4), raw.length);
      if (gzipped) assert.ok(frame.length - 8 <= 0.9 * raw.length - 64);
      else assert.equal(frame.length, raw.length + 8);
    });
  }

  test('an update over 8 MiB is refused', async () => {
    await assert.rejects(encodeFrame(update('x'.repeat(8 * 1024 * 1024)), true), /^Error: Scene update too large$/);
  });

  test('chunks carry sequence, index and count and at most 64 KiB each; a sealed frame over 8 MiB + 64 is refused', () => {
    const sealed = randomBytes(3 * 65536 + 5);
    const chunks = chunkFrame(70000, sealed);
    const headers = chunks.map((c) => {
      const v = new DataView(c.buffer);
      return [v.getUint32(0), v.getUint16(4), v.getUint16(6), c.length - 8];
    });
    assert.deepEqual(headers, [[70000, 0, 4, 65536], [70000, 1, 4, 65536], [70000, 2, 4, 65536], [70000, 3, 4, 5]]);
    assert.deepEqual(Buffer.concat(chunks.map((c) => c.subarray(8))), sealed);
    assert.throws(() => chunkFrame(1, new Uint8Array(8 * 1024 * 1024 + 65)), /^Error: Scene too large$/);
  });
});

describe('keys and sealing, opened by the independent viewer', () => {
  const roomId = 'room-1';
  const viewerId = 'viewer-7';

  const secret = makeRoomSecret();

  async function admitted() {
    const host = await makeIdentity();
    const contentKey = await makeContentKey();
    const viewer = await ViewerDecoder.create(secret);
    const box = await keyBox(contentKey, await pairKey(host.privateKey, viewer.publicKey, roomId, viewerId), roomId, viewerId);
    return { host, contentKey, viewer, box };
  }

  /** The viewer takes the box as if the service had said these room facts (the host's answer signed for them). */
  async function welcome(viewer: ViewerDecoder, facts: { roomId: string; viewerId: string; hostKey: string }, box: string) {
    viewer.room = facts;
    const proof = await admitProof(secret, facts.roomId, facts.viewerId, viewer.publicKey, facts.hostKey, box);
    return viewer.admit({ keyBox: box, proof });
  }

  test('the viewer opens its key box and decodes a gzipped, chunked frame', async () => {
    const { host, contentKey, viewer, box } = await admitted();
    await welcome(viewer, { roomId, viewerId, hostKey: host.publicKey }, box);
    const sent = { ...update('ab'.repeat(100000)), scene: { background: 'grid', objects: {}, order: [], preview: '', viewport: { x: 0, y: 0, zoom: 1, width: 1, height: 1 } } };
    const sealed = await seal(contentKey, await encodeFrame(sent, true), frameContext(roomId, 1));
    const chunks = chunkFrame(1, sealed);
    let decoded = null;
    for (const chunk of chunks) decoded = await viewer.receive(chunk);
    assert.deepEqual(decoded, sent);
    assert.equal(viewer.updates[0].gzipped, true);
  });

  test('a key box opens only for its room and viewer', async () => {
    for (const wrong of [{ roomId: 'room-2', viewerId }, { roomId, viewerId: 'viewer-8' }]) {
      const { host, viewer, box } = await admitted();
      await assert.rejects(welcome(viewer, { ...wrong, hostKey: host.publicKey }, box));
    }
    const { host, box } = await admitted();
    const stranger = await ViewerDecoder.create(secret);
    await assert.rejects(welcome(stranger, { roomId, viewerId, hostKey: host.publicKey }, box), 'another key pair cannot open it');
  });

  test('a frame opens only with its own room id and sequence', async () => {
    const key = await makeContentKey();
    const raw = await globalThis.crypto.subtle.exportKey('raw', key);
    const viewerKey = await globalThis.crypto.subtle.importKey('raw', raw, 'AES-GCM', false, ['decrypt']);
    const sealed = await seal(key, await encodeFrame(update('x'), false), frameContext(roomId, 5));
    assert.ok(await open(viewerKey, sealed, `sketchloom-frame-v2:${roomId}:5`));
    await assert.rejects(open(viewerKey, sealed, `sketchloom-frame-v2:room-2:5`));
    await assert.rejects(open(viewerKey, sealed, `sketchloom-frame-v2:${roomId}:6`));
  });

  test('viewer keys that are not base64url P-256 points are refused', async () => {
    const host = await makeIdentity();
    for (const key of ['', 'abc=', 'a+b/', 'A'.repeat(2049)]) {
      await assert.rejects(pairKey(host.privateKey, key, roomId, viewerId), /^Error: Invalid key$/);
    }
    await assert.rejects(pairKey(host.privateKey, 'AAAA', roomId, viewerId), 'not a point on the curve');
  });
});
