/// <reference types="node" />
// The publisher's rhythm: one packet in flight at a time, nothing while paused or unchanged, and a
// failed publish pausing the show until a resume sends a full scene.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import type { AudiencePacket } from '../src/scene/packet';
import { Publisher, type PublishingShow } from '../src/show/publisher';
import type { SceneSource } from '../src/scene/scene-builder';

const wait = (ms: number) => new Promise((r) => setTimeout(r, ms));

function setUp() {
  const source: SceneSource & { sceneRevision: number; left: number } = {
    sceneRevision: 0,
    left: 0,
    serializeCanvas() {
      return { objects: [{ type: 'Rect', sketchloomId: 'a', left: this.left }] };
    },
    view: () => ({ zoom: 1, x: 0, y: 0, width: 10, height: 10, background: 'paper', appearance: 'light' }),
    audienceStroke: () => null,
  };
  const sent: AudiencePacket[] = [];
  const errors: unknown[] = [];
  let inFlight = 0;
  let most = 0;
  let answer: () => Promise<unknown> = () => wait(30);
  const show: PublishingShow & { paused: boolean; pauseRevision: number } = {
    paused: false,
    pauseRevision: 0,
    sessionId: () => 'show-1',
    pointer: () => null,
    async send(_id, packet) {
      inFlight += 1;
      most = Math.max(most, inFlight);
      try {
        await answer();
        sent.push(packet);
      } finally {
        inFlight -= 1;
      }
    },
    failed(error) {
      errors.push(error);
      show.paused = true;
      show.pauseRevision += 1;
    },
  };
  const publisher = new Publisher(source, show);
  const move = () => {
    source.left += 1;
    source.sceneRevision += 1;
    publisher.markChanged();
  };
  return { source, show, publisher, sent, errors, move, most: () => most, fail: (f: () => Promise<unknown>) => (answer = f) };
}

test('changes faster than the answers are sent one at a time, the last state always arriving', async () => {
  const { publisher, sent, move, most } = setUp();
  publisher.requestBaseline();
  for (let i = 0; i < 20; i += 1) {
    move();
    await wait(5);
  }
  await wait(200);
  assert.equal(most(), 1);
  assert.equal(sent[0]?.reset, true);
  assert.deepEqual(sent.map((p) => p.revision), sent.map((_, i) => i + 1));
  assert.ok(sent.length < 20, `${sent.length} packets for 20 changes`);
  const last = sent.at(-1)!;
  assert.equal((last.light?.a ?? (last.objects?.a as Record<string, unknown>))?.left, 20);
});

test('a failed publish pauses the show; resuming sends a full scene', async () => {
  const { show, publisher, sent, errors, move, fail } = setUp();
  publisher.requestBaseline();
  await wait(60);
  fail(() => Promise.reject('画布更新版本不连续'));
  move();
  await wait(60);
  assert.deepEqual(errors, ['画布更新版本不连续']);
  assert.equal(show.paused, true);
  fail(() => wait(5));
  move();
  await wait(60);
  assert.equal(sent.length, 1, 'nothing while paused');
  show.paused = false;
  show.pauseRevision += 1;
  publisher.resumed();
  publisher.markChanged();
  await wait(60);
  assert.equal(sent.at(-1)?.reset, true);
});
