// A plain TCP load balancer on 127.0.0.1, as an operator would put in front of several relay
// nodes: each connection goes to the first backend that answers, in the order `backends()` gives.
// Returns { base, close() }.
import { connect, createServer } from 'node:net';

export async function startBalancer(backends) {
  const sockets = new Set();
  const server = createServer((client) => {
    sockets.add(client);
    client.once('close', () => sockets.delete(client));
    client.pause();
    const attempt = (list) => {
      if (!list.length) return client.destroy();
      const [{ host, port }, ...rest] = list;
      const upstream = connect(port, host);
      upstream.once('error', () => attempt(rest));
      upstream.once('connect', () => {
        upstream.removeAllListeners('error');
        sockets.add(upstream);
        upstream.once('close', () => sockets.delete(upstream));
        client.pipe(upstream).on('error', () => client.destroy());
        upstream.pipe(client).on('error', () => upstream.destroy());
        // Either side gone: so is the other (the peer sees its connection drop, as with a dead node).
        upstream.on('error', () => client.destroy()).once('close', () => client.destroy());
        client.on('error', () => upstream.destroy()).once('close', () => upstream.destroy());
        client.resume();
      });
    };
    attempt(backends());
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    base: `http://127.0.0.1:${server.address().port}`,
    async close() {
      for (const socket of sockets) socket.destroy();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}
