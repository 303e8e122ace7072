// A relay service for the tests only, on 127.0.0.1: it creates rooms, takes the host's WebSocket,
// forwards viewer requests, key boxes, comments and opaque frames, and keeps the room state. Its
// viewers join on a channel of its own ("/api/presentation/watch"), which the real service's
// viewer page replaces.
import { randomBytes, randomUUID } from 'node:crypto';
import { createServer } from 'node:http';
import { WebSocket, WebSocketServer } from 'ws';
import { ViewerDecoder } from './viewer.mjs';

const json = (ws, message) => ws.readyState === ws.OPEN && ws.send(JSON.stringify(message));

/** A text message as JSON; anything else is ignored, as the service would. */
function parsed(data) {
  try {
    const message = JSON.parse(data.toString());
    return message && typeof message === 'object' ? message : null;
  } catch {
    return null;
  }
}

function readBody(request) {
  return new Promise((resolve, reject) => {
    let body = '';
    request.setEncoding('utf8');
    request.on('data', (part) => (body += part));
    request.on('end', () => resolve(body));
    request.on('error', reject);
  });
}

/**
 * Starts the relay. `gzip` is what the room state allows; `status` answers room creation with an
 * error status instead; `holdReady` keeps a host waiting for "ready" until `room.ready()`. Returns { base, rooms, join(roomId), close() }; every room records the
 * host's text messages in `messages` and counts the binary chunks in `chunks`.
 */
export async function startRelay({ gzip = true, status = null, holdReady = false } = {}) {
  const control = { holdReady };
  const rooms = new Map();
  const sockets = new Set();

  const state = (room) => ({
    type: 'state',
    viewers: [...room.viewers.values()].filter((v) => v.admitted).length,
    maxViewers: room.maxViewers,
    gzip,
    paused: room.paused,
    freeView: room.freeView,
    locked: room.locked,
  });
  const announce = (room) => {
    if (room.host) json(room.host, state(room));
    for (const viewer of room.viewers.values()) if (viewer.admitted) json(viewer.ws, state(room));
  };

  const server = createServer(async (request, response) => {
    const cors = { 'Access-Control-Allow-Origin': request.headers.origin ?? '*', 'Access-Control-Allow-Methods': 'POST',
      'Access-Control-Allow-Headers': 'content-type', 'Cache-Control': 'no-store' };
    if (request.method === 'OPTIONS') return response.writeHead(204, cors).end();
    if (request.method !== 'POST' || request.url !== '/api/presentation/create') return response.writeHead(404, cors).end();
    if (status) return response.writeHead(status, cors).end();
    let body;
    try {
      body = JSON.parse(await readBody(request));
    } catch {
      return response.writeHead(400, cors).end();
    }
    if (typeof body.publicKey !== 'string' || body.protocol !== 2 || body.autoApprove !== true) return response.writeHead(400, cors).end();
    const room = {
      roomId: randomUUID(), ownerToken: randomBytes(24).toString('base64url'), code: randomBytes(4).toString('hex'),
      hostKey: body.publicKey, maxViewers: Math.min(Number(body.maxViewers) || 80, 80), request: body,
      host: null, viewers: new Map(), messages: [], chunks: 0, paused: false, freeView: false, locked: false,
    };
    rooms.set(room.roomId, room);
    response.writeHead(200, { ...cors, 'Content-Type': 'application/json' });
    response.end(JSON.stringify({ roomId: room.roomId, ownerToken: room.ownerToken, code: room.code, maxViewers: room.maxViewers }));
  });

  const wss = new WebSocketServer({ noServer: true });
  server.on('upgrade', (request, socket, head) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const room = rooms.get(url.searchParams.get('room'));
    const kind = { '/api/presentation/connect': 'host', '/api/presentation/watch': 'viewer' }[url.pathname];
    if (!room || !kind) return socket.destroy();
    wss.handleUpgrade(request, socket, head, (ws) => {
      sockets.add(ws);
      ws.on('close', () => sockets.delete(ws));
      (kind === 'host' ? host : viewer)(room, ws);
    });
  });

  function host(room, ws) {
    ws.on('message', (data, binary) => {
      if (binary) {
        if (room.host !== ws) return;
        room.chunks += 1;
        for (const v of room.viewers.values()) if (v.admitted && v.ws.readyState === v.ws.OPEN) v.ws.send(data, { binary: true });
        return;
      }
      const message = parsed(data);
      if (!message) return;
      room.messages.push(message);
      if (message.type === 'host') {
        if (message.token !== room.ownerToken || message.protocol !== 2 || room.host) return ws.close(4003, 'not the owner');
        room.host = ws;
        room.ready = () => {
          json(ws, { type: 'ready' });
          announce(room);
        };
        if (!control.holdReady) room.ready();
        return;
      }
      if (room.host !== ws) return;
      switch (message.type) {
        case 'acceptBatch':
          for (const { viewerId, keyBox, proof } of Array.isArray(message.entries) ? message.entries : []) {
            const v = room.viewers.get(viewerId);
            if (!v) continue;
            v.admitted = true;
            json(v.ws, { type: 'welcome', keyBox, proof });
          }
          announce(room);
          return json(ws, { type: 'refresh' });
        case 'reject':
          return room.viewers.get(message.viewerId)?.ws.close(4001, 'rejected');
        case 'pause':
        case 'free':
        case 'lock':
          room[{ pause: 'paused', free: 'freeView', lock: 'locked' }[message.type]] = message.value === true;
          return announce(room);
        case 'comment': {
          const comment = { type: 'comment', id: randomUUID(), text: message.text, author: message.author, danmaku: message.danmaku, ts: Date.now(), fromHost: true };
          json(ws, comment);
          for (const v of room.viewers.values()) if (v.admitted) json(v.ws, comment);
          return;
        }
        case 'end':
          for (const v of room.viewers.values()) v.ws.close(4000, 'ended');
          rooms.delete(room.roomId);
      }
    });
    ws.on('close', () => {
      if (room.host !== ws) return;
      room.host = null;
      for (const v of room.viewers.values()) v.ws.close(4000, 'host left');
    });
  }

  function viewer(room, ws) {
    const viewerId = randomUUID();
    json(ws, { type: 'room', roomId: room.roomId, viewerId, hostKey: room.hostKey });
    ws.on('message', (data, binary) => {
      const message = binary ? null : parsed(data);
      if (!message) return;
      if (message.type === 'join') {
        if (room.locked || room.viewers.size >= room.maxViewers) return ws.close(4002, 'room closed');
        room.viewers.set(viewerId, { ws, admitted: false });
        if (room.host) json(room.host, { type: 'request', viewerId, publicKey: message.publicKey, proof: message.proof });
      } else if (message.type === 'comment' && room.viewers.get(viewerId)?.admitted && room.host) {
        json(room.host, { type: 'comment', id: randomUUID(), text: message.text, author: message.author, ts: Date.now() });
      }
    });
    ws.on('close', () => {
      if (!room.viewers.delete(viewerId)) return;
      if (room.host) json(room.host, { type: 'left', viewerId });
      announce(room);
    });
  }

  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  return {
    base,
    rooms,
    /** Whether hosts wait for `room.ready()` (may change between tests). */
    get holdReady() {
      return control.holdReady;
    },
    set holdReady(value) {
      control.holdReady = value;
    },
    /** The only room, or the one with this id. */
    room(id) {
      return id ? rooms.get(id) : [...rooms.values()].at(-1);
    },
    /** Closes the host's socket from the service's side. */
    dropHost(roomId) {
      this.room(roomId)?.host?.close(1011, 'service restarting');
    },
    /** A viewer that joins a room (with its link's secret), is admitted and decodes every frame. */
    join: (roomId, options) => joinRoom(base, roomId, options),
    async close() {
      for (const ws of sockets) ws.terminate();
      wss.close();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

/**
 * Joins a room as a viewer: { decoder, admitted (promise), closed (promise of the close code),
 * comments, errors, comment(text, author), leave() }. `secret` is the one of the room link (what
 * the join proof is made with); without it the viewer proves nothing.
 */
export async function joinRoom(base, roomId, { join = true, secret = '' } = {}) {
  const decoder = await ViewerDecoder.create(secret);
  const ws = new WebSocket(`${base.replace(/^http/, 'ws')}/api/presentation/watch?room=${roomId}`);
  const viewer = { decoder, ws, comments: [], states: [], errors: [] };
  let admit;
  viewer.admitted = new Promise((resolve, reject) => (admit = { resolve, reject }));
  viewer.closed = new Promise((resolve) => ws.on('close', (code) => {
    admit.reject(new Error(`closed with ${code} before admission`));
    resolve(code);
  }));
  viewer.admitted.catch(() => {});
  // Frames are decoded one after another, in the order they arrive.
  let queue = Promise.resolve();
  ws.on('message', (data, binary) => {
    if (binary) {
      queue = queue.then(() => decoder.receive(data)).catch((error) => viewer.errors.push(error));
      return;
    }
    const message = JSON.parse(data.toString());
    if (message.type === 'room') {
      decoder.room = message;
      if (join) void decoder.joinRequest().then((request) => json(ws, request));
    }
    if (message.type === 'welcome') queue = queue.then(() => decoder.admit(message)).then(() => admit.resolve(message), admit.reject);
    else if (message.type === 'comment') viewer.comments.push(message);
    else if (message.type === 'state') viewer.states.push(message);
  });
  await new Promise((resolve, reject) => ws.once('open', resolve).once('error', reject));
  viewer.comment = (text, author) => json(ws, { type: 'comment', text, author });
  viewer.send = (message) => json(ws, message);
  viewer.leave = () => ws.close();
  return viewer;
}

/** Node's WebSocket client, for running the page's relay client in the tests. */
export { WebSocket };
