/// <reference types="node" />
// The relay client against the test relay, with independent viewers decoding what it streams:
// admission, frames, pause, comments, and every way a room ends or fails to start.
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { after, before, describe, test } from 'node:test';
import { type TestRelay, WebSocket, startRelay } from '../../tests/support/relay/server.mjs';
import { ViewerDecoder, linkSecret } from '../../tests/support/relay/viewer.mjs';
import { type RelayHost, RelayClient, type RelayState } from '../src/relay/client';
import type { RelayScene } from '../src/relay/scene';
import type { ViewerComment } from '../src/scene/comment-overlay';

/** Node's WebSocket, whose send buffer can be made to look full. */
let congested = false;
class TestSocket extends WebSocket {
  get bufferedAmount(): number {
    return congested ? 600_000 : super.bufferedAmount;
  }
}
(globalThis as { WebSocket?: unknown }).WebSocket = TestSocket;

const ID = (n: number) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;
const wait = (ms: number) => new Promise((r) => setTimeout(r, ms));
async function until<T>(check: () => T | undefined | null | false, what: string, timeout = 5000): Promise<T> {
  const end = Date.now() + timeout;
  for (;;) {
    const value = check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await wait(20);
  }
}

/** A stand-in canvas: a scene the test edits, and what the client reported. */
function host(base: string) {
  let scene: RelayScene = { background: 'grid', objects: {}, order: [], preview: '', viewport: { x: 0, y: 0, zoom: 1, width: 800, height: 600 } };
  const seen = { states: [] as RelayState[], comments: [] as ViewerComment[], fatal: [] as string[] };
  const page: RelayHost = {
    base,
    readScene: async () => structuredClone(scene),
    text: (key, values) => (values ? `${key} ${JSON.stringify(values)}` : key),
    stateChanged: (state) => seen.states.push(state),
    commentReceived: (comment) => seen.comments.push(comment),
    fatal: (message) => seen.fatal.push(message),
  };
  const client = new RelayClient(page);
  return {
    client,
    seen,
    draw(n: number, extra: Record<string, unknown> = {}) {
      const record = { type: 'Rect', sketchloomId: ID(n), left: n * 10, top: 5, width: 20, height: 20, ...extra };
      scene = { ...scene, objects: { ...scene.objects, [ID(n)]: record }, order: scene.order.includes(ID(n)) ? scene.order : [...scene.order, ID(n)] };
      client.notifyChanged();
    },
    get scene() {
      return scene;
    },
  };
}

let relay: TestRelay;

/** A viewer of the page's room that holds the room link. */
const join = (page: ReturnType<typeof host>, options: { join?: boolean } = {}) =>
  relay.join(relay.room()!.roomId, { ...options, secret: linkSecret(page.client.getState().invitation) });

/** A started room with one admitted viewer that holds the first scene. */
async function liveRoom() {
  const page = host(relay.base);
  await page.client.start();
  const room = relay.room()!;
  const viewer = await join(page);
  await viewer.admitted;
  await until(() => viewer.decoder.scene, 'the first scene');
  return { page, room, viewer };
}
before(async () => {
  relay = await startRelay();
});
after(() => relay.close());

describe('a live room', () => {
  test('two viewers are admitted together and decode the same scene as the presenter edits it; pause stops frames and resuming sends a full scene', async () => {
    const page = host(relay.base);
    page.draw(1);
    const state = await page.client.start(80);
    const room = relay.room()!;
    assert.equal(room.request.protocol, 2);
    assert.equal(room.request.autoApprove, true);
    assert.equal(room.request.maxViewers, 80);
    assert.match(room.request.publicKey as string, /^[A-Za-z0-9_-]{87}$/);
    assert.deepEqual(room.messages[0], { type: 'host', token: room.ownerToken, protocol: 2 });
    assert.match(state.invitation, new RegExp(`^${relay.base}/live/#${room.code.slice(0, 4)}-${room.code.slice(4)}\\.[A-Za-z0-9_-]{22}$`));
    assert.equal(JSON.stringify(room.request).includes(linkSecret(state.invitation)), false, 'the secret never reaches the service');

    const viewers = [await join(page), await join(page)];
    await Promise.all(viewers.map((v) => v.admitted));
    const batches = room.messages.filter((m) => m.type === 'acceptBatch');
    assert.deepEqual(batches.map((b) => b.entries.length), [2], 'one batch for both');
    await until(() => page.seen.states.at(-1)?.viewers === 2, 'the viewer count');

    page.draw(2);
    page.draw(1, { left: 99 });
    for (const v of viewers) {
      await until(() => v.decoder.scene?.objects[ID(1)]?.left === 99 && v.decoder.scene.order.length === 2, 'the edit on a viewer');
      assert.deepEqual(v.decoder.resolved(), page.scene);
      assert.deepEqual(v.errors, []);
    }
    assert.ok(viewers[0]!.decoder.updates.some((u) => !u.reset && u.ops.length), 'edits travel as patches');

    page.client.setPaused(true);
    await until(() => room.paused, 'the pause at the service');
    const chunks = room.chunks;
    page.draw(3);
    await wait(600);
    assert.equal(room.chunks, chunks, 'no frames while paused');
    const last = viewers[0]!.decoder.revision;
    page.client.setPaused(false);
    await until(() => viewers[0]!.decoder.scene?.order.length === 3, 'the scene after resuming');
    const resumed = viewers[0]!.decoder.updates.find((u) => u.revision > last)!;
    assert.deepEqual([resumed.reset, resumed.baseRevision], [true, 0]);

    page.client.sendComment(`  ${'é'.repeat(130)}  `, false);
    viewers[1]!.comment('Nice', 'Ann');
    await until(() => page.seen.comments.length === 2, 'both comments at the host');
    const byHost = page.seen.comments.find((c) => c.fromHost)!;
    assert.equal(byHost.text, 'é'.repeat(120));
    assert.deepEqual([byHost.author, byHost.danmaku], ['present.host', false]);
    const byViewer = page.seen.comments.find((c) => !c.fromHost)!;
    assert.deepEqual([byViewer.text, byViewer.author, byViewer.danmaku], ['Nice', 'Ann', true]);

    page.client.stop();
    assert.equal(page.client.getState().invitation, '');
    await Promise.all(viewers.map((v) => v.closed));
    assert.equal(room.messages.at(-1)!.type, 'end');
  });

  test('pausing mid-frame abandons the frame; resuming sends a full scene with a new revision', async () => {
    const { page, room, viewer } = await liveRoom();
    // An image of 1.5 MiB takes a few dozen chunks, paced 100 ms after every fourth.
    const before = room.chunks;
    page.draw(1, { type: 'Image', src: `data:image/png;base64,${randomBytes(1_200_000).toString('base64')}` });
    await until(() => room.chunks > before + 2, 'the first chunks of the big frame');
    page.client.setPaused(true);
    const held = viewer.decoder.revision;
    await wait(800);
    assert.equal(viewer.decoder.revision, held, 'the abandoned frame never completes');
    page.client.setPaused(false);
    await until(() => viewer.decoder.scene?.order.length === 1, 'the scene after resuming');
    const resumed = viewer.decoder.updates.at(-1);
    assert.deepEqual([resumed.reset, resumed.baseRevision, resumed.revision > held + 1], [true, 0, true], 'a new revision: the abandoned one is not reused');
    assert.deepEqual(viewer.errors, []);
    page.client.stop();
  });

  test('a congested socket or a scene that breaks a rule drops the frame, and the next frame is a full scene', async () => {
    const { page, room, viewer } = await liveRoom();
    for (const [name, spoil, mend] of [
      ['more than 512 KiB waiting in the socket', () => (congested = true), () => (congested = false)],
      ['a number beyond 1e9', () => page.draw(9, { left: 2e9 }), () => page.draw(9, { left: 5 })],
    ] as const) {
      const [chunks, held] = [room.chunks, viewer.decoder.revision];
      spoil();
      page.draw(1, { top: room.chunks });
      await wait(500);
      assert.equal(room.chunks, chunks, `${name}: nothing sent`);
      mend();
      page.client.notifyChanged();
      await until(() => viewer.decoder.revision > held, `${name}: the next frame`);
      assert.equal(viewer.decoder.updates.at(-1).reset, true, `${name}: the next frame is a full scene`);
    }
    assert.deepEqual(viewer.errors, []);
    page.client.stop();
  });

  test('a viewer that leaves before its batch goes out is not admitted', async () => {
    const page = host(relay.base);
    await page.client.start();
    const room = relay.room()!;
    const stays = await join(page);
    const leaves = await join(page);
    leaves.leave();
    await stays.admitted;
    await wait(300);
    const admitted = room.messages.filter((m) => m.type === 'acceptBatch').flatMap((b) => b.entries.map((e: { viewerId: string }) => e.viewerId));
    assert.equal(admitted.length, 1);
    assert.equal(await Promise.race([leaves.admitted.then(() => 'admitted', () => 'not admitted'), wait(100).then(() => 'not admitted')]), 'not admitted');
    page.client.stop();
  });

  test('a viewer whose key cannot be paired is rejected', async () => {
    const page = host(relay.base);
    await page.client.start();
    const room = relay.room()!;
    const bad = await join(page, { join: false });
    bad.send({ type: 'join', publicKey: 'not+a/key', proof: 'x' });
    assert.equal(await bad.closed, 4001);
    assert.equal(room.messages.filter((m) => m.type === 'reject').length, 1);
    assert.equal(room.messages.some((m) => m.type === 'acceptBatch'), false);
    page.client.stop();
  });

  test('the service closing the socket while live is fatal: "present.disconnected"', async () => {
    const page = host(relay.base);
    await page.client.start();
    relay.dropHost(relay.room()!.roomId);
    await until(() => page.seen.fatal.length, 'the fatal report');
    assert.deepEqual(page.seen.fatal, ['present.disconnected']);
    page.client.stop();
  });
});

describe('starting', () => {
  test('stopping before "ready" cancels the start and leaves no socket open', async () => {
    const held = await startRelay({ holdReady: true });
    try {
      const page = host(held.base);
      const starting = page.client.start();
      const room = await until(() => (held.room()?.host ? held.room() : null), 'the host socket');
      page.client.stop();
      await assert.rejects(starting, /^Error: present\.cancelled$/);
      await until(() => !room.host, 'the socket to close');
      assert.equal(page.client.active, false);
    } finally {
      await held.close();
    }
  });

  test('a room the service will not create fails with its status', async () => {
    const refusing = await startRelay({ status: 503 });
    try {
      const page = host(refusing.base);
      await assert.rejects(page.client.start(), /^Error: present\.roomFailed \{"status":503\}$/);
      assert.equal(page.client.active, false);
    } finally {
      await refusing.close();
    }
  });

  test('a service that cannot be reached fails with "present.connectFailed"', async () => {
    const page = host('http://127.0.0.1:9');
    await assert.rejects(page.client.start(), /^Error: present\.connectFailed$/);
  });
});

describe('what the relay says is not taken on trust', () => {
  test('a viewer without the link\'s secret gets no key box; one with it does', async () => {
    const page = host(relay.base);
    await page.client.start();
    const room = relay.room()!;
    // The relay (or anyone who only knows the room code) asks in a viewer's name.
    const stranger = await relay.join(room.roomId, { secret: 'A'.repeat(22) });
    assert.equal(await stranger.closed, 4001, 'refused');
    assert.equal(room.messages.some((m) => m.type === 'acceptBatch'), false, 'no key box was made for it');
    const holder = await join(page);
    await holder.admitted;
    await until(() => holder.decoder.scene, 'the first scene at the link holder');
    page.client.stop();
  });

  test('a viewer asking again while its first key box is made gets only the box for its latest key', async () => {
    const page = host(relay.base);
    await page.client.start();
    const room = relay.room()!;
    const secret = linkSecret(page.client.getState().invitation);
    const [first, second] = [await ViewerDecoder.create(secret), await ViewerDecoder.create(secret)];
    const facts = { roomId: room.roomId, viewerId: 'v1', hostKey: room.request.publicKey as string };
    first.room = facts;
    second.room = facts;
    const ws = room.host as InstanceType<typeof WebSocket>;
    ws.send(JSON.stringify({ ...(await first.joinRequest()), type: 'request', viewerId: 'v1' }));
    ws.send(JSON.stringify({ ...(await second.joinRequest()), type: 'request', viewerId: 'v1' }));
    await until(() => room.messages.some((m) => m.type === 'acceptBatch'), 'the batch');
    await wait(300);
    const entries = room.messages.filter((m) => m.type === 'acceptBatch').flatMap((m) => m.entries);
    assert.equal(entries.length, 1, 'one box for the viewer');
    await second.admit(entries[0]);
    await assert.rejects(first.admit(entries[0]), 'the box is not for the abandoned key');
    page.client.stop();
  });

  test('the relay\'s state reports counts but cannot lift or set the presenter\'s pause, free view or lock', async () => {
    const { page, room, viewer } = await liveRoom();
    page.client.setPaused(true);
    const ws = room.host as InstanceType<typeof WebSocket>;
    // One without the flags, one that crossed the presenter's pause on the way.
    ws.send(JSON.stringify({ type: 'state', viewers: 7, maxViewers: 80, gzip: true }));
    ws.send(JSON.stringify({ type: 'state', viewers: 7, maxViewers: 80, gzip: true, paused: false, freeView: true, locked: true }));
    const reported = await until(() => page.seen.states.filter((s) => s.viewers === 7).at(-1), 'the state report');
    assert.deepEqual([reported.paused, reported.freeView, reported.locked], [true, false, false]);
    const chunks = room.chunks;
    page.draw(5);
    await wait(600);
    assert.equal(room.chunks, chunks, 'still paused: no frames');
    assert.equal(viewer.decoder.scene.order.length, 0);
    page.client.stop();
  });

  test('comments from the relay are clipped, rate-limited, dated now and from the host only when they echo the host', async () => {
    const { page, room } = await liveRoom();
    const ws = room.host as InstanceType<typeof WebSocket>;
    const say = (message: Record<string, unknown>) => ws.send(JSON.stringify({ type: 'comment', ...message }));
    const before = Date.now();
    say({ text: `  ${'x'.repeat(500)}`, author: 'n'.repeat(100), fromHost: true, ts: Date.now() + 86_400_000 });
    await until(() => page.seen.comments.length === 1, 'the long comment');
    const [long] = page.seen.comments;
    assert.deepEqual([long!.text.length, long!.author.length, long!.fromHost], [120, 24, false]);
    assert.ok(long!.ts >= before && long!.ts <= Date.now(), 'a time from the future becomes now');
    page.client.sendComment('Thanks');
    await until(() => page.seen.comments.some((c) => c.text === 'Thanks'), 'the host\'s echo');
    assert.equal(page.seen.comments.find((c) => c.text === 'Thanks')!.fromHost, true, 'the echo of what the host sent');
    for (let i = 0; i < 200; i += 1) say({ text: `flood ${i}`, author: 'Bot' });
    await wait(400);
    const flood = page.seen.comments.filter((c) => c.text.startsWith('flood')).length;
    assert.ok(flood > 0 && flood < 40, `a flood is cut down (${flood} of 200 shown)`);
    page.client.stop();
  });

  test('a relay reached over plain http elsewhere than this machine is refused before anything is sent', async () => {
    let asked = false;
    const saved = globalThis.fetch;
    globalThis.fetch = (async () => {
      asked = true;
      throw new Error('no');
    }) as typeof fetch;
    try {
      const page = host('http://relay.example.org');
      await assert.rejects(page.client.start(), /^Error: present\.connectFailed$/);
      assert.equal(asked, false, 'the owner token is never asked for in the clear');
    } finally {
      globalThis.fetch = saved;
    }
  });
});
