// The "--mcp" proxy against a minimal SDK stdio server serving the same catalogue, side by side:
// start-up until the first answer, tools/list round trip, and a native tools/call (workspace_list)
// round trip, which for the proxy goes through the running application's bridge.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

const root = resolve(new URL('.', import.meta.url).pathname, '../..');
const build = process.env.QUILLARY_BUILD ?? join(root, 'build');
const binary = join(build, 'sketchloom-desktop');
// The proxy as it was while the executable linked the window application: every GTK and WebKit
// library loaded at start.
const withGui = { LD_PRELOAD: join(build, 'quillary-studio.so') };
// The proxy as it was while its path still used GLib, OpenSSL and fmt.
const withCoreLibraries = { LD_PRELOAD: 'libglib-2.0.so.0 libcrypto.so.3 libfmt.so.9' };
const reference = join(root, 'bench', 'mcp', 'sdk-server.mjs');
const ROUNDS = 200;
const STARTS = 15;

const configHome = mkdtempSync(join(tmpdir(), 'quillary-bench-'));
const dataDir = join(configHome, 'com.quillary.studio');
mkdirSync(join(configHome, 'work'), { recursive: true });
const env = { ...process.env, XDG_CONFIG_HOME: configHome, HOME: configHome };
delete env.SKETCHLOOM_MCP_BRIDGE;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x) => `${x.toFixed(3)} ms`;

async function connect(command, args, extraEnv = {}) {
  const client = new Client({ name: 'bench', version: '1.0.0' });
  await client.connect(new StdioClientTransport({ command, args, env: { ...env, ...extraEnv }, stderr: 'ignore' }));
  return client;
}

// Time from spawning to the answer of "initialize", without any client library in between.
function startup(command, args, extraEnv = {}) {
  return new Promise((done, fail) => {
    const begin = performance.now();
    const child = spawn(command, args, { env: { ...env, ...extraEnv }, stdio: ['pipe', 'pipe', 'ignore'] });
    child.on('error', fail);
    child.stdout.once('data', () => {
      const took = performance.now() - begin;
      child.stdin.end();
      child.once('close', () => done(took));
    });
    child.stdin.write(JSON.stringify({ jsonrpc: '2.0', id: 1, method: 'initialize', params: { protocolVersion: '2025-06-18', capabilities: {}, clientInfo: { name: 'b', version: '1' } } }) + '\n');
  });
}

// The running application, headless, with the private configuration.
const application = spawn('xvfb-run', ['-a', 'dbus-run-session', '--', binary], { env, stdio: 'ignore', detached: true });
const bridgeFile = join(dataDir, 'mcp-bridge.json');
try {
  for (let i = 0; !existsSync(bridgeFile); i++) {
    if (i > 600) throw new Error('the application did not start its bridge');
    await new Promise((r) => setTimeout(r, 50));
  }

  const proxy = await connect(binary, ['--mcp']);
  const { tools } = await proxy.listTools();
  const catalogue = join(configHome, 'catalogue.json');
  writeFileSync(catalogue, JSON.stringify(tools));
  const sdk = await connect(process.execPath, [reference], { QUILLARY_CATALOGUE: catalogue });

  // One project with a linked folder, so workspace_list returns something real.
  await proxy.callTool({ name: 'workspace_link_folder', arguments: { path: join(configHome, 'work') } });

  const times = { proxy: { list: [], call: [] }, sdk: { list: [], call: [] } };
  const measure = async (into, run) => {
    const begin = performance.now();
    await run();
    into.push(performance.now() - begin);
  };
  for (let i = 0; i < 20; i++) {
    await proxy.listTools();
    await sdk.listTools();
  }
  for (let i = 0; i < ROUNDS; i++) {
    await measure(times.proxy.list, () => proxy.listTools());
    await measure(times.sdk.list, () => sdk.listTools());
    await measure(times.proxy.call, () => proxy.callTool({ name: 'workspace_list', arguments: {} }));
    await measure(times.sdk.call, () => sdk.callTool({ name: 'workspace_list', arguments: {} }));
  }
  const check = await proxy.callTool({ name: 'workspace_list', arguments: {} });
  await proxy.close();
  await sdk.close();

  const starts = { proxy: [], sdk: [], withGui: [], withCoreLibraries: [], floor: [] };
  for (let i = 0; i < STARTS; i++) {
    starts.proxy.push(await startup(binary, ['--mcp']));
    starts.withGui.push(await startup(binary, ['--mcp'], withGui));
    starts.withCoreLibraries.push(await startup(binary, ['--mcp'], withCoreLibraries));
    starts.floor.push(await startup('head', ['-n', '1']));
    starts.sdk.push(await startup(process.execPath, [reference], { QUILLARY_CATALOGUE: catalogue }));
  }

  const row = (what, a, b) =>
    console.log(`${what.padEnd(34)} proxy ${ms(a).padStart(11)}   sdk ${ms(b).padStart(11)}   proxy/sdk ${(a / b).toFixed(2)}`);
  console.log(`medians over ${ROUNDS} rounds (start-up over ${STARTS}), measured alternately in one run; load ${loadavg()[0].toFixed(2)}`);
  if (check.isError) console.log(`note: workspace_list answered an error: ${check.content[0].text}`);
  row('tools/list round trip', median(times.proxy.list), median(times.sdk.list));
  row('tools/call workspace_list', median(times.proxy.call), median(times.sdk.call));
  console.log('  goal: tools/call workspace_list proxy/sdk <= 1.0');
  row('start-up to first answer', median(starts.proxy), median(starts.sdk));
  row('start-up, GLib/OpenSSL/fmt loaded', median(starts.withCoreLibraries), median(starts.sdk));
  row('start-up, GUI libraries loaded', median(starts.withGui), median(starts.sdk));
  console.log(`start-up of \`head -n 1\` echoing the line (this machine's floor): ${ms(median(starts.floor))}`);
  console.log(`start-up without the GUI libraries: ${(median(starts.withGui) / median(starts.proxy)).toFixed(1)}× faster than with them`);
} finally {
  try {
    process.kill(-application.pid, 'SIGTERM');
  } catch {
    // already gone
  }
  rmSync(configHome, { recursive: true, force: true });
}
