// The public show relay under load on loopback: one host sends a frame every 180 ms (a 4 KiB
// chunk stamped with its send time) to many viewers for a fixed time, through one relay process
// with its rooms in memory and through three relay nodes sharing the room over a nats-server
// (host on node 1, viewers spread evenly over the three). Printed side by side: host-to-viewer
// latency p50/p99, relay CPU per delivered frame (every node together; the nats-server's apart),
// relay memory per viewer, viewers per node; then the LAN show's audience server at the same
// viewers and interval for reference (bench_present --reference), and the most viewers per node
// each setup served at p99 ≤ 100 ms.
// QUILLARY_RELAY_BENCH_VIEWERS (comma list, default 1000) and QUILLARY_RELAY_BENCH_SECONDS
// (default 30) change the load. The viewers are this Node process, on the same cores.
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { WebSocket } from 'ws';
import { startNatsServer } from '../../tests/support/relay/nats.mjs';
import { startRelayProcess } from '../../tests/support/relay/process.mjs';

const counts = (process.env.QUILLARY_RELAY_BENCH_VIEWERS ?? '1000').split(',').map(Number);
const seconds = Number(process.env.QUILLARY_RELAY_BENCH_SECONDS ?? 30);
const INTERVAL_MS = 180;
const KEY = 'A'.repeat(87);
const PROOF = 'p'.repeat(43);
const GROUP = 10; // viewers admitted in one batch, as the host does

const ticks = (pid) => {
  const [utime, stime] = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ').slice(11, 13).map(Number);
  return utime + stime; // clock ticks of 10 ms
};
const rss = (pid) => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]) * 1024;
const sum = (list, f) => list.reduce((total, item) => total + f(item), 0);

/** A socket once open; `texts` collects its text messages by type, `waitFor` resolves on the next of a type. */
function open(url) {
  return new Promise((resolve, reject) => {
    const ws = new WebSocket(url);
    const waiting = new Map();
    const early = new Map();
    ws.on('message', (data, binary) => {
      if (binary) return;
      const message = JSON.parse(data.toString());
      const key = message.type === 'request' ? `request:${message.viewerId}` : message.type;
      const resolve = waiting.get(key);
      if (resolve) {
        waiting.delete(key);
        resolve(message);
      } else if (!early.has(key)) {
        early.set(key, message);
      }
    });
    ws.waitFor = (key) => {
      if (early.has(key)) {
        const message = early.get(key);
        early.delete(key);
        return Promise.resolve(message);
      }
      return new Promise((r) => waiting.set(key, r));
    };
    ws.once('open', () => resolve(ws)).once('error', reject);
  });
}

async function run(viewers, nodeCount) {
  const nats = nodeCount > 1 ? await startNatsServer() : null;
  const nodes = [];
  for (let i = 0; i < nodeCount; i += 1) {
    nodes.push(await startRelayProcess(['--max-room-size', String(viewers), ...(nats ? ['--nats', nats.url] : [])]));
  }
  const wsBase = (node) => node.base.replace('http', 'ws');
  const room = await (await fetch(`${nodes[0].base}/api/presentation/create`, {
    method: 'POST', body: JSON.stringify({ publicKey: KEY, protocol: 2, maxViewers: viewers }),
  })).json();
  const host = await open(`${wsBase(nodes[0])}/api/presentation/connect?room=${room.roomId}`);
  host.send(JSON.stringify({ type: 'host', token: room.ownerToken, protocol: 2 }));
  await host.waitFor('ready');

  const baseRss = sum(nodes, (node) => rss(node.child.pid));
  const latencies = [];
  const sockets = [];
  for (let start = 0; start < viewers; start += GROUP) {
    const group = await Promise.all(Array.from({ length: Math.min(GROUP, viewers - start) }, async (_, k) => {
      const ws = await open(`${wsBase(nodes[(start + k) % nodes.length])}/api/presentation/watch?code=${room.code}`);
      const { viewerId } = await ws.waitFor('room');
      const request = host.waitFor(`request:${viewerId}`);
      ws.send(JSON.stringify({ type: 'join', publicKey: KEY, proof: PROOF }));
      await request;
      return { ws, viewerId };
    }));
    host.send(JSON.stringify({ type: 'acceptBatch', entries: group.map(({ viewerId }) => ({ viewerId, keyBox: 'b'.repeat(60), proof: PROOF })) }));
    for (const { ws } of group) {
      await ws.waitFor('welcome');
      ws.on('message', (data, binary) => {
        if (binary) latencies.push(Number(process.hrtime.bigint() - data.readBigUInt64BE(8)) / 1e6);
      });
      sockets.push(ws);
    }
  }
  // Let the admissions' state messages settle before measuring.
  await new Promise((r) => setTimeout(r, 1000));
  const memory = sum(nodes, (node) => rss(node.child.pid)) - baseRss;
  const cpu0 = sum(nodes, (node) => ticks(node.child.pid));
  const natsCpu0 = nats ? ticks(nats.child.pid) : 0;
  latencies.length = 0;

  let sequence = 0;
  const frame = Buffer.alloc(8 + 4096, 1);
  const timer = setInterval(() => {
    sequence += 1;
    frame.writeUInt32BE(sequence, 0);
    frame.writeUInt16BE(0, 4);
    frame.writeUInt16BE(1, 6);
    frame.writeBigUInt64BE(process.hrtime.bigint(), 8);
    host.send(frame, { binary: true });
  }, INTERVAL_MS);
  await new Promise((r) => setTimeout(r, seconds * 1000));
  clearInterval(timer);
  await new Promise((r) => setTimeout(r, 500));
  const cpuMs = (sum(nodes, (node) => ticks(node.child.pid)) - cpu0) * 10;
  const natsCpuMs = nats ? (ticks(nats.child.pid) - natsCpu0) * 10 : 0;
  latencies.sort((a, b) => a - b);
  const at = (q) => latencies[Math.min(latencies.length - 1, Math.floor(q * latencies.length))] ?? NaN;
  for (const s of sockets) s.terminate();
  host.terminate();
  for (const node of nodes) await node.stop();
  await nats?.stop();
  const delivered = latencies.length;
  return {
    setup: nodeCount > 1 ? `${nodeCount} nodes + NATS` : 'one process',
    viewers, perNode: Math.ceil(viewers / nodeCount), expected: sequence * viewers, delivered,
    p50: at(0.5), p99: at(0.99),
    cpuPerFrameUs: (cpuMs * 1000) / Math.max(1, delivered),
    natsPerFrameUs: (natsCpuMs * 1000) / Math.max(1, delivered),
    memoryPerViewer: memory / viewers,
  };
}

/** The LAN show's audience server at the same load, from the native bench (a row, or null). */
function lanReference(viewers) {
  const binary = resolve(process.env.QUILLARY_BUILD ?? 'build', 'bench', 'bench_present');
  if (!existsSync(binary)) return null;
  const result = spawnSync(binary, ['--reference', String(viewers), String(INTERVAL_MS), String(seconds)], { encoding: 'utf8' });
  const found = /^reference (\d+) (\d+) ([\d.]+) ([\d.]+) ([\d.]+) ([\d.]+)$/m.exec(result.stdout ?? '');
  if (!found) return null;
  const [, n, delivered, p50, p99, cpu, memory] = found;
  return { setup: 'LAN show (small delta)', viewers: Number(n), perNode: Number(n), delivered: Number(delivered), p50: Number(p50), p99: Number(p99),
    cpuPerFrameUs: Number(cpu), natsPerFrameUs: NaN, memoryPerViewer: Number(memory) };
}

console.log(`one host, a 4 KiB frame every ${INTERVAL_MS} ms for ${seconds} s, loopback; the viewers are this Node process on the same cores`);
const header = ['setup', 'viewers', 'per node', 'delivered', 'p50 ms', 'p99 ms', 'relay CPU µs/frame', 'NATS CPU µs/frame', 'relay KiB/viewer'];
const widths = [22, 8, 9, 10, 8, 8, 19, 18, 17];
const row = (cells) => console.log(cells.map((cell, i) => (i === 0 ? String(cell).padEnd(widths[i]) : String(cell).padStart(widths[i]))).join(' '));
row(header);
const results = [];
for (const n of counts) {
  for (const nodeCount of [1, 3]) {
    const r = await run(n, nodeCount);
    results.push(r);
    row([r.setup, r.viewers, r.perNode, `${r.delivered}/${r.expected}`, r.p50.toFixed(1), r.p99.toFixed(1), r.cpuPerFrameUs.toFixed(1),
      nodeCount > 1 ? r.natsPerFrameUs.toFixed(1) : '-', (r.memoryPerViewer / 1024).toFixed(1)]);
  }
}
if (process.env.QUILLARY_RELAY_BENCH_LAN !== '0') {
  const lan = lanReference(counts.at(-1));
  if (lan) row([lan.setup, lan.viewers, lan.perNode, lan.delivered, lan.p50.toFixed(1), lan.p99.toFixed(1), lan.cpuPerFrameUs.toFixed(1), '-',
    (lan.memoryPerViewer / 1024).toFixed(1)]);
  else console.log('(the LAN show reference needs build/bench/bench_present)');
}
for (const setup of new Set(results.map((r) => r.setup))) {
  const within = results.filter((r) => r.setup === setup && r.p99 <= 100);
  const best = within.reduce((most, r) => Math.max(most, r.perNode), 0);
  console.log(`${setup}: ${best ? `${best} viewers per node` : 'no run'} at p99 ≤ 100 ms`);
}
