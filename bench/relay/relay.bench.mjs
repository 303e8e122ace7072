// The public show relay under load on loopback: one host sending a frame every 180 ms (a chunk
// stamped with its send time) to many viewers, for a fixed time. Prints host-to-viewer latency
// p50/p99, relay CPU per delivered frame and memory per viewer, for a few viewer counts side by
// side in one run. QUILLARY_RELAY_BENCH_VIEWERS (comma list) and QUILLARY_RELAY_BENCH_SECONDS
// change the load. Only one process serves here: several nodes need the NATS build.
import { readFileSync } from 'node:fs';
import { WebSocket } from 'ws';
import { startRelayProcess } from '../../tests/support/relay/process.mjs';

const counts = (process.env.QUILLARY_RELAY_BENCH_VIEWERS ?? '100,500,1000').split(',').map(Number);
const seconds = Number(process.env.QUILLARY_RELAY_BENCH_SECONDS ?? 30);
const KEY = 'A'.repeat(87);
const ticks = () => {
  const [utime, stime] = readFileSync(`/proc/${relay.child.pid}/stat`, 'utf8').split(') ')[1].split(' ').slice(11, 13).map(Number);
  return utime + stime;
};
const rss = () => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${relay.child.pid}/status`, 'utf8'))[1]) * 1024;
/** A socket once open, with the first message of `first` type caught from the start. */
const open = (url, first) => new Promise((resolve, reject) => {
  const ws = new WebSocket(url);
  const greeting = first ? next(ws, first) : null;
  ws.once('open', () => resolve({ ws, greeting })).once('error', reject);
});
const next = (ws, type) => new Promise((resolve) => {
  const on = (data, binary) => {
    if (binary) return;
    const message = JSON.parse(data.toString());
    if (message.type === type) {
      ws.off('message', on);
      resolve(message);
    }
  };
  ws.on('message', on);
});

let relay;
async function run(viewers) {
  relay = await startRelayProcess(['--max-room-size', String(viewers)]);
  const ws = relay.base.replace('http', 'ws');
  const room = await (await fetch(`${relay.base}/api/presentation/create`, { method: 'POST', body: JSON.stringify({ publicKey: KEY, protocol: 2, maxViewers: viewers }) })).json();
  const { ws: host } = await open(`${ws}/api/presentation/connect?room=${room.roomId}`);
  const ready = next(host, 'ready');
  host.send(JSON.stringify({ type: 'host', token: room.ownerToken, protocol: 2 }));
  await ready;
  const latencies = [];
  const baseRss = rss();
  const sockets = [];
  for (let i = 0; i < viewers; i += 1) {
    const { ws: viewer, greeting } = await open(`${ws}/api/presentation/watch?code=${room.code}`, 'room');
    const { viewerId } = await greeting;
    const request = next(host, 'request');
    viewer.send(JSON.stringify({ type: 'join', publicKey: KEY, proof: 'p'.repeat(43) }));
    await request;
    const welcome = next(viewer, 'welcome');
    host.send(JSON.stringify({ type: 'acceptBatch', entries: [{ viewerId, keyBox: 'b'.repeat(60), proof: 'p'.repeat(43) }] }));
    await welcome;
    viewer.on('message', (data, binary) => {
      if (binary) latencies.push(Number(process.hrtime.bigint() - data.readBigUInt64BE(8)) / 1e6);
    });
    sockets.push(viewer);
  }
  const memory = rss() - baseRss;
  const cpu0 = ticks();
  let sequence = 0;
  const frame = Buffer.alloc(8 + 4096, 1);
  const timer = setInterval(() => {
    sequence += 1;
    frame.writeUInt32BE(sequence, 0);
    frame.writeUInt16BE(0, 4);
    frame.writeUInt16BE(1, 6);
    frame.writeBigUInt64BE(process.hrtime.bigint(), 8);
    host.send(frame, { binary: true });
  }, 180);
  await new Promise((r) => setTimeout(r, seconds * 1000));
  clearInterval(timer);
  await new Promise((r) => setTimeout(r, 500));
  const cpuMs = ((ticks() - cpu0) * 1000) / 100; // clock ticks of 10 ms
  latencies.sort((a, b) => a - b);
  const at = (q) => latencies[Math.min(latencies.length - 1, Math.floor(q * latencies.length))] ?? NaN;
  for (const s of sockets) s.terminate();
  host.terminate();
  await relay.stop();
  return { viewers, delivered: latencies.length, p50: at(0.5), p99: at(0.99), cpuPerFrameUs: (cpuMs * 1000) / Math.max(1, latencies.length), memoryPerViewer: memory / viewers };
}

console.log(`one relay process, one host, a 4 KiB frame every 180 ms for ${seconds} s (viewers are this node process on the same machine)`);
console.log('viewers  delivered  p50 ms  p99 ms  relay CPU µs/frame  relay memory KiB/viewer');
for (const n of counts) {
  const r = await run(n);
  console.log([String(r.viewers).padStart(7), String(r.delivered).padStart(10), r.p50.toFixed(1).padStart(7), r.p99.toFixed(1).padStart(7),
    r.cpuPerFrameUs.toFixed(1).padStart(19), (r.memoryPerViewer / 1024).toFixed(1).padStart(24)].join(' '));
}
