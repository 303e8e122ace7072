// Bad input to every endpoint of the real relay: each gets a clear refusal (an HTTP status with a
// message, an error message, or a close code with a reason) and the room it was aimed at keeps
// working for its host and viewers.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { WebSocket } from 'ws';
import { startRelayProcess } from '../support/relay/process.mjs';

let relay;
before(async () => {
  relay = await startRelayProcess();
});
after(() => relay?.stop());

const KEY = 'A'.repeat(87);
const create = (body, init = {}) => fetch(`${relay.base}/api/presentation/create`, { method: 'POST', body, headers: { 'Content-Type': 'application/json' }, ...init });

/** A socket that records what it is sent and how it closes. */
function socket(path) {
  const ws = new WebSocket(`${relay.base.replace('http', 'ws')}${path}`);
  const got = { texts: [], binaries: [], close: null };
  got.ws = ws;
  got.open = new Promise((resolve, reject) => ws.once('open', resolve).once('error', reject));
  got.closed = new Promise((resolve) => ws.once('close', (code, reason) => resolve((got.close = { code, reason: reason.toString() }))));
  ws.on('message', (data, binary) => (binary ? got.binaries.push(data) : got.texts.push(JSON.parse(data.toString()))));
  got.send = (message) => ws.send(typeof message === 'string' || Buffer.isBuffer(message) ? message : JSON.stringify(message));
  got.next = async (type) => {
    for (let i = 0; i < 200; i += 1) {
      const found = got.texts.find((m) => m.type === type);
      if (found) {
        got.texts.splice(got.texts.indexOf(found), 1);
        return found;
      }
      await new Promise((r) => setTimeout(r, 25));
    }
    throw new Error(`no ${type} message`);
  };
  return got;
}

function chunk(sequence, index = 0, count = 1) {
  const out = Buffer.alloc(8 + 32, 7);
  out.writeUInt32BE(sequence, 0);
  out.writeUInt16BE(index, 4);
  out.writeUInt16BE(count, 6);
  return out;
}

/** A live room: its host and one admitted viewer. */
async function liveRoom() {
  const room = await (await create(JSON.stringify({ publicKey: KEY, protocol: 2, autoApprove: true, maxViewers: 10 }))).json();
  const host = socket(`/api/presentation/connect?room=${room.roomId}`);
  await host.open;
  host.send({ type: 'host', token: room.ownerToken, protocol: 2 });
  await host.next('ready');
  const viewer = socket(`/api/presentation/watch?code=${room.code.slice(0, 4)}-${room.code.slice(4)}`);
  const { viewerId } = await viewer.next('room');
  viewer.send({ type: 'join', publicKey: KEY, proof: 'p'.repeat(43) });
  await host.next('request');
  host.send({ type: 'acceptBatch', entries: [{ viewerId, keyBox: 'b'.repeat(60), proof: 'p'.repeat(43) }] });
  await viewer.next('welcome');
  return { room, host, viewer, code: `${room.code.slice(0, 4)}-${room.code.slice(4)}` };
}

test('room creation: bad bodies and methods are refused with a status and a reason', async () => {
  const cases = [
    ['bad JSON', () => create('{not json'), 400],
    ['not an object', () => create('[1]'), 400],
    ['no public key', () => create(JSON.stringify({ protocol: 2 })), 400],
    ['a key that is not base64url', () => create(JSON.stringify({ publicKey: '<script>', protocol: 2 })), 400],
    ['another protocol', () => create(JSON.stringify({ publicKey: KEY, protocol: 1 })), 400],
    ['a room size that is not a number', () => create(JSON.stringify({ publicKey: KEY, protocol: 2, maxViewers: 'all' })), 400],
    ['an oversize body', () => create(JSON.stringify({ publicKey: KEY, protocol: 2, pad: 'x'.repeat(20_000) })), 413],
    ['GET', () => fetch(`${relay.base}/api/presentation/create`), 405],
  ];
  for (const [what, request, status] of cases) {
    const response = await request();
    assert.equal(response.status, status, what);
    const body = await response.json();
    assert.equal(typeof body.error, 'string', `${what}: a reason`);
    assert.ok(body.error.length > 3, what);
  }
  const preflight = await fetch(`${relay.base}/api/presentation/create`, { method: 'OPTIONS', headers: { Origin: 'quillary://app' } });
  assert.equal(preflight.status, 204);
  assert.equal(preflight.headers.get('access-control-allow-origin'), '*');
});

test('other paths: only the viewer page is served, nothing else', async () => {
  for (const [path, status] of [['/', 404], ['/live/../../etc/passwd', 404], ['/live/nothing.js', 404], ['/api/presentation/connect?room=x', 426],
    ['/health', 200], ['/live/', 200], ['/live/viewer.js', 200]]) {
    const response = await fetch(`${relay.base}${path}`);
    assert.equal(response.status, status, path);
  }
  const page = await fetch(`${relay.base}/live/`);
  assert.match(page.headers.get('content-security-policy'), /default-src 'none'/);
  assert.match(await page.text(), /<script src="viewer.js" defer><\/script>/);
});

test('sockets: each kind of bad message is refused clearly and the room keeps working', async () => {
  const { room, host, viewer, code } = await liveRoom();
  const refusals = [
    ['an unknown room', `/api/presentation/connect?room=00000000-0000-4000-8000-000000000000`, null, 4004],
    ['an unknown code', `/api/presentation/watch?code=zzzz-zzzz`, null, 4004],
    ['a wrong owner token', `/api/presentation/connect?room=${room.roomId}`, { type: 'host', token: 'guess', protocol: 2 }, 4003],
    ['the right token for a room already hosted', `/api/presentation/connect?room=${room.roomId}`, { type: 'host', token: room.ownerToken, protocol: 2 }, 4003],
    ['an oversize message', `/api/presentation/watch?code=${code}`, 'x'.repeat(100_000), 1009],
    ['a frame from a viewer', `/api/presentation/watch?code=${code}`, chunk(1), 1003],
  ];
  for (const [what, path, message, code] of refusals) {
    const s = socket(path);
    await s.open;
    if (message !== null) s.send(message);
    const { code: got, reason } = await s.closed;
    assert.equal(got, code, what);
    if (code !== 1009) assert.ok(reason.length > 3, `${what}: a reason`);
  }
  const errors = [
    ['bad JSON', '{nope'],
    ['not an object', '"text"'],
    ['an unknown type', { type: 'becomeHost' }],
    ['a comment before joining', { type: 'comment', text: 'hi' }],
    ['a join without proof', { type: 'join', publicKey: KEY }],
  ];
  for (const [what, message] of errors) {
    const s = socket(`/api/presentation/watch?code=${code}`);
    await s.next('room');
    s.send(message);
    const error = await s.next('error');
    assert.ok(error.message.length > 3, what);
    assert.equal(s.close, null, `${what}: the socket stays open`);
    s.ws.close();
  }
  const hostErrors = [['bad JSON', '{{'], ['an unknown type', { type: 'shutdown' }], ['a malformed chunk', chunk(1, 5, 2)]];
  for (const [what, message] of hostErrors) {
    host.send(message);
    assert.ok((await host.next('error')).message.length > 3, `host: ${what}`);
  }

  // A flood closes the flooding socket only.
  const flooder = socket(`/api/presentation/watch?code=${code}`);
  await flooder.next('room');
  for (let i = 0; i < 200 && flooder.ws.readyState === WebSocket.OPEN; i += 1) flooder.send({ type: 'refresh' });
  assert.equal((await flooder.closed).code, 4009);

  // The room still works: frames and comments reach the admitted viewer, and the host hears it.
  host.send(chunk(9));
  for (let i = 0; i < 100 && !viewer.binaries.length; i += 1) await new Promise((r) => setTimeout(r, 20));
  assert.equal(viewer.binaries.length, 1);
  viewer.send({ type: 'comment', text: 'still here', author: 'Ann' });
  assert.equal((await host.next('comment')).text, 'still here');
  assert.equal(host.close, null);
  host.ws.close();
  assert.equal((await viewer.closed).code, 4000, 'the room ends with its host');
});
