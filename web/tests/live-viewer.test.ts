/// <reference types="node" />
// The viewer page's logic without a browser: chunks put back together (and a forged one that
// cannot silence the real stream), frames read back, and the scene it holds turned into audience
// packets that rebuild only what a patch touched.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { FrameAssembler, readFrame } from '../src/live/frame-reader';
import { SceneTrack, audienceView } from '../src/live/scene-track';
import { SceneDiffer } from '../src/relay/differ';
import { chunkFrame, encodeFrame } from '../src/relay/frame-codec';
import { parseRoomFragment, roomLink } from '../src/relay/protocol';
import type { RelayScene } from '../src/relay/scene';

const ID = (n: number) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;
const PNG = 'data:image/png;base64,iVBORw0KGgo=';
const scene = (objects: Record<string, Record<string, unknown>>): RelayScene => ({
  background: 'slate-dark',
  objects,
  order: Object.keys(objects),
  preview: '',
  viewport: { x: 100, y: 50, zoom: 2, width: 800, height: 600 },
});
const rect = (n: number, left: number) => ({ type: 'Rect', sketchloomId: ID(n), left, top: 0 });

describe('frames', () => {
  test('chunks come together in any order; a forged high-numbered frame does not silence the next real one', async () => {
    const assembler = new FrameAssembler();
    const sealed = new Uint8Array(150_000).map((_, i) => i % 251);
    const chunks = chunkFrame(3, sealed).map((c) => c.buffer);
    assert.equal(assembler.add(chunks[2]!), null);
    assert.equal(assembler.add(chunks[0]!), null);
    const whole = assembler.add(chunks[1]!)!;
    assert.deepEqual([whole.sequence, whole.sealed], [3, sealed]);
    assembler.opened(3);
    // A frame that never opened (forged) moves nothing on.
    assert.ok(assembler.add(chunkFrame(99_999, new Uint8Array(40))[0]!.buffer));
    assert.ok(assembler.add(chunkFrame(4, new Uint8Array(40))[0]!.buffer), 'the next real frame still completes');
    assert.equal(assembler.add(chunkFrame(2, new Uint8Array(40))[0]!.buffer), null, 'one older than an opened frame is dropped');
    for (const bad of [new ArrayBuffer(8), chunkFrame(0, new Uint8Array(4))[0]!.buffer]) assert.throws(() => assembler.add(bad));
  });

  test('a frame reads back to its update, gzipped or not; a wrong length or magic is refused', async () => {
    const update = { version: 2, text: 'x'.repeat(5000) };
    for (const gzip of [false, true]) assert.deepEqual(await readFrame(await encodeFrame(update, gzip)), update);
    const frame = await encodeFrame(update, true);
    const lying = frame.slice();
    new DataView(lying.buffer).setUint32(4, 10);
    await assert.rejects(readFrame(lying));
    const other = frame.slice();
    other[0] = 0x58;
    await assert.rejects(readFrame(other));
  });
});

describe('the scene a viewer holds', () => {
  test('a full scene, then patches: each packet carries only the objects a patch touched, assets resolved', async () => {
    const differ = new SceneDiffer();
    const track = new SceneTrack();
    const first = scene({ [ID(1)]: rect(1, 0), [ID(2)]: { type: 'Image', sketchloomId: ID(2), src: PNG } });
    const full = track.apply(await differ.next(first, 1, false), 1)!;
    assert.equal(full.packet.reset, true);
    assert.deepEqual(Object.keys(full.packet.objects!), [ID(1), ID(2)]);
    assert.equal(full.packet.objects![ID(2)]!.src, PNG, 'the asset is back in place');
    assert.deepEqual(full.packet.view, { zoom: 2, x: 200, y: 200, width: 800, height: 600, background: 'slate', appearance: 'dark' });

    const moved = track.apply(await differ.next(scene({ [ID(1)]: rect(1, 40), [ID(2)]: first.objects[ID(2)]! }), 2, false), 2)!;
    assert.equal(moved.packet.reset, false);
    assert.equal(moved.packet.revision, full.packet.revision + 1);
    assert.deepEqual(Object.keys(moved.packet.objects!), [ID(1)]);
    assert.equal(moved.packet.objects![ID(1)]!.left, 40);
  });

  test('a patch on anything but the scene held is refused and only a full scene is taken next', async () => {
    const differ = new SceneDiffer();
    const track = new SceneTrack();
    track.apply(await differ.next(scene({ [ID(1)]: rect(1, 0) }), 1, false), 1);
    await differ.next(scene({ [ID(1)]: rect(1, 5) }), 2, false); // lost on the way
    const third = await differ.next(scene({ [ID(1)]: rect(1, 9) }), 3, false);
    assert.throws(() => track.apply(third, 3), /Out of step/);
    assert.equal(track.awaitingFull, true);
    assert.equal(track.apply(await differ.next(scene({ [ID(1)]: rect(1, 12) }), 4, false), 4), null, 'deltas wait for the full scene');
    assert.equal(track.apply(await differ.next(scene({ [ID(1)]: rect(1, 12) }), 5, true), 5)!.packet.reset, true);
  });

  test('updates that break the scene rules or name the wrong frame are refused', async () => {
    const track = new SceneTrack();
    const good = await new SceneDiffer().next(scene({ [ID(1)]: rect(1, 0) }), 7, false);
    assert.throws(() => track.apply(good, 8), 'a revision other than its frame\'s');
    const external = { ...good!, scene: { ...good!.scene!, objects: { [ID(1)]: { type: 'Image', src: 'https://tracker.example/x.png' } } } };
    assert.throws(() => track.apply(external, 7), /External images/);
    assert.throws(() => track.apply({ ...good!, assets: { nothex: PNG } }, 7), /Invalid asset/);
  });

  test('the view: the scene point at the centre of the presenter\'s canvas', () => {
    const view = audienceView(scene({}));
    assert.deepEqual([view.x, view.y], [800 / 2 - 100 * 2, 600 / 2 - 50 * 2]);
  });
});

test('room links carry the code and the secret, and read back', () => {
  const link = roomLink('https://relay.example.org', 'abcdefgh', 'S'.repeat(22));
  assert.equal(link, `https://relay.example.org/live/#abcd-efgh.${'S'.repeat(22)}`);
  assert.deepEqual(parseRoomFragment(new URL(link).hash), { code: 'abcdefgh', secret: 'S'.repeat(22) });
  for (const bad of ['#abcd-efgh', '#abcd-efgh.short', '', '#../x.aaaaaaaaaaaaaaaaaaaaaa']) assert.equal(parseRoomFragment(bad), null, bad);
});
