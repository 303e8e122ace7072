// A relay operator turned hostile, for the tests: a proxy on 127.0.0.1 in front of the real
// quillary-relay that sees every request and message, and can tamper with what viewers receive,
// forge frames, stand in for the host's key, and join rooms itself.
import { randomBytes } from 'node:crypto';
import { createServer } from 'node:http';
import { WebSocket, WebSocketServer } from 'ws';

export async function startHostileRelay(upstream) {
  const seen = { requests: [], texts: [], binaries: 0 };
  const mode = { tamper: false, swapHostKey: false };
  const viewers = new Set();
  const server = createServer(async (request, response) => {
    const chunks = [];
    for await (const part of request) chunks.push(part);
    const body = Buffer.concat(chunks);
    seen.requests.push(`${request.method} ${request.url} ${body.toString()}`);
    const answer = await fetch(`${upstream}${request.url}`, {
      method: request.method,
      headers: { 'content-type': request.headers['content-type'] ?? 'text/plain' },
      body: ['GET', 'HEAD'].includes(request.method) ? undefined : body,
    });
    const headers = {};
    for (const [name, value] of answer.headers) if (!['content-length', 'transfer-encoding', 'connection'].includes(name)) headers[name] = value;
    response.writeHead(answer.status, headers).end(Buffer.from(await answer.arrayBuffer()));
  });
  const wss = new WebSocketServer({ noServer: true });
  server.on('upgrade', (request, socket, head) => {
    seen.requests.push(`UPGRADE ${request.url}`);
    wss.handleUpgrade(request, socket, head, (client) => {
      const viewer = request.url.startsWith('/api/presentation/watch');
      const onward = new WebSocket(`${upstream.replace('http', 'ws')}${request.url}`);
      const queued = [];
      onward.on('open', () => queued.splice(0).forEach(([d, b]) => onward.send(d, { binary: b })));
      client.on('message', (data, binary) => {
        if (!binary) seen.texts.push(data.toString());
        onward.readyState === WebSocket.OPEN ? onward.send(data, { binary }) : queued.push([data, binary]);
      });
      if (viewer) viewers.add(client);
      onward.on('message', (data, binary) => {
        if (binary) {
          seen.binaries += 1;
          if (viewer && mode.tamper) {
            data = Buffer.from(data);
            data[data.length - 1] ^= 0x55; // one bit pattern flipped in the sealed frame
          }
        } else {
          seen.texts.push(data.toString());
          const message = JSON.parse(data.toString());
          if (viewer && mode.swapHostKey && message.type === 'room') {
            message.hostKey = randomBytes(65).toString('base64url'); // a key of the operator's own
            data = JSON.stringify(message);
          }
        }
        if (client.readyState === WebSocket.OPEN) client.send(data, { binary });
      });
      const end = (ws, code, reason) => ws.readyState <= WebSocket.OPEN && ws.close(code >= 4000 || code === 1000 ? code : 1000, reason);
      onward.on('close', (code, reason) => end(client, code, reason.toString()));
      client.on('close', (code, reason) => end(onward, code, reason.toString()));
      client.on('close', () => viewers.delete(client));
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  return {
    base,
    seen,
    mode,
    /** Sends a well-formed frame of the operator's own making (sealed under a key it made up) to every viewer. */
    forgeFrame(sequence) {
      const chunk = Buffer.concat([Buffer.alloc(8), randomBytes(200)]);
      chunk.writeUInt32BE(sequence, 0);
      chunk.writeUInt16BE(0, 4);
      chunk.writeUInt16BE(1, 6);
      for (const v of viewers) v.send(chunk, { binary: true });
    },
    async close() {
      for (const v of wss.clients) v.terminate();
      wss.close();
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}
