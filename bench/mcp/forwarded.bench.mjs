// Forwarded tool calls through the whole chain — proxy, bridge, editor page, reply — beside the
// proxy's own tools/list round trip measured alternately in the same run.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

const root = resolve(new URL('.', import.meta.url).pathname, '../..');
const build = process.env.QUILLARY_BUILD ?? join(root, 'build');
const binary = join(build, 'sketchloom-desktop');
const ROUNDS = 100;

const configHome = mkdtempSync(join(tmpdir(), 'quillary-bench-'));
const env = { ...process.env, XDG_CONFIG_HOME: configHome, HOME: configHome, QUILLARY_SOFTWARE_RENDERING: '1' };
delete env.SKETCHLOOM_MCP_BRIDGE;

const sorted = (xs) => [...xs].sort((a, b) => a - b);
const median = (xs) => sorted(xs)[Math.floor(xs.length / 2)];
const p95 = (xs) => sorted(xs)[Math.min(xs.length - 1, Math.floor(xs.length * 0.95))];

const application = spawn('xvfb-run', ['-a', 'dbus-run-session', '--', binary], { env, stdio: 'ignore', detached: true });
try {
  const bridgeFile = join(configHome, 'com.quillary.studio', 'mcp-bridge.json');
  for (let i = 0; !existsSync(bridgeFile); i++) {
    if (i > 1200) throw new Error('the application did not start its bridge');
    await new Promise((r) => setTimeout(r, 50));
  }
  const client = new Client({ name: 'bench', version: '1.0.0' });
  await client.connect(new StdioClientTransport({ command: binary, args: ['--mcp'], env, stderr: 'ignore' }));
  // The editor answers once its start-up is over; then a fresh drawing to work on.
  for (let i = 0; ; i++) {
    const ready = await client.callTool({ name: 'file_manage', arguments: { action: 'new' } }, undefined, { timeout: 30000 });
    if (!ready.isError) break;
    if (i > 10) throw new Error(`the editor did not answer: ${ready.content[0].text}`);
  }

  const times = { list: [], state: [], add: [] };
  const measure = async (into, run) => {
    const begin = performance.now();
    const result = await run();
    into.push(performance.now() - begin);
    if (result?.isError) throw new Error(result.content[0].text);
  };
  for (let i = 0; i < 10; i++) await client.callTool({ name: 'canvas_get_state', arguments: {} });
  for (let i = 0; i < ROUNDS; i++) {
    await measure(times.list, () => client.listTools());
    await measure(times.state, () => client.callTool({ name: 'canvas_get_state', arguments: {} }));
    await measure(times.add, () => client.callTool({ name: 'canvas_add_elements', arguments: { elements: [{ type: 'rectangle', left: (i % 20) * 30 }] } }));
  }
  await client.close();

  const base = median(times.list);
  const row = (what, xs) =>
    console.log(`${what.padEnd(40)} median ${median(xs).toFixed(2).padStart(8)} ms   p95 ${p95(xs).toFixed(2).padStart(8)} ms   ×tools/list ${(median(xs) / base).toFixed(1)}`);
  console.log(`${ROUNDS} rounds, measured alternately in one run`);
  row('tools/list (answered by the proxy)', times.list);
  row('canvas_get_state, no image (forwarded)', times.state);
  row('canvas_add_elements, one (forwarded)', times.add);
} finally {
  try {
    process.kill(-application.pid, 'SIGTERM');
  } catch {
    // already gone
  }
  rmSync(configHome, { recursive: true, force: true });
}
