// The automation bridge in the running application, driven by the official MCP SDK client through
// the "--mcp" proxy configured exactly as the settings window's snippet says.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, realpathSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { appBinary, launchApp, waitFor } from './lib/app.mjs';

let app;
let client;
let bridgeFile;

before(async () => {
  app = await launchApp();
  bridgeFile = join(app.dataDir, 'mcp-bridge.json');
  await waitFor(() => existsSync(bridgeFile), { what: 'the discovery file' });
});
after(async () => {
  await client?.close();
  await app?.close();
});

async function connect(snippet) {
  const { command, args } = snippet.mcpServers.quillary;
  const env = { ...process.env, XDG_CONFIG_HOME: app.configHome };
  delete env.SKETCHLOOM_MCP_BRIDGE;
  client = new Client({ name: 'quillary-app-test', version: '1.0.0' });
  await client.connect(new StdioClientTransport({ command, args, env, stderr: 'pipe' }));
}

const textOf = (result) => result.content[0].text;

test('the bridge publishes itself privately and reports its status', async () => {
  assert.equal(statSync(bridgeFile).mode & 0o777, 0o600);
  const info = JSON.parse(readFileSync(bridgeFile, 'utf8'));
  const status = await app.invoke('mcp_status');
  assert.equal(status.ok, true);
  assert.equal(status.value.running, true);
  assert.equal(status.value.port, info.port);
  assert.equal(status.value.bridgePath, bridgeFile);
  assert.equal(status.value.binaryPath, realpathSync(appBinary));
  assert.deepEqual(status.value.configSnippet, {
    mcpServers: { quillary: { command: realpathSync(appBinary), args: ['--mcp'] } },
  });
  await connect(status.value.configSnippet);
});

test('the client lists the 15 tools and runs the native workspace tools', async () => {
  const { tools } = await client.listTools();
  assert.equal(tools.length, 15);

  await app.record('mcp-workspace-updated');
  const listed = await client.callTool({ name: 'workspace_list', arguments: {} });
  assert.equal(listed.isError, false, textOf(listed));
  assert.deepEqual(JSON.parse(textOf(listed)), { projects: [{ id: 'default', name: '我的工作区', roots: [] }] });

  const created = await client.callTool({ name: 'workspace_create', arguments: { name: '  Alpha ' } });
  assert.equal(created.isError, false, textOf(created));
  const value = JSON.parse(textOf(created));
  assert.match(value.created_id, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  assert.deepEqual(value.projects.at(-1), { id: value.created_id, name: 'Alpha', roots: [] });
  const [event] = await app.waitForEvent('mcp-workspace-updated');
  assert.deepEqual(event, { selectProjectId: value.created_id });

  const missing = await client.callTool({ name: 'workspace_create', arguments: {} });
  assert.deepEqual(missing, { content: [{ type: 'text', text: '缺少 name 参数' }], isError: true });
});

test('a page tool goes to the editor as "mcp-command" and its executor answers', async () => {
  const onStartView = await client.callTool({ name: 'canvas_get_state', arguments: {} });
  assert.deepEqual(onStartView, { content: [{ type: 'text', text: '当前没有打开的画稿' }], isError: true });
  const created = await client.callTool({ name: 'file_manage', arguments: { action: 'new' } });
  assert.equal(created.isError, false, textOf(created));

  await app.record('mcp-command');
  const history = await client.callTool({ name: 'canvas_history', arguments: { action: 'undo', steps: 2 } });
  assert.equal(history.isError, false, textOf(history));
  assert.deepEqual(JSON.parse(textOf(history)), { action: 'undo', steps: 0 });
  const [command] = await app.waitForEvent('mcp-command');
  assert.equal(command.tool, 'canvas_history');
  assert.deepEqual(command.arguments, { action: 'undo', steps: 2 });

  const failed = await client.callTool({ name: 'live_control', arguments: { action: 'dance' } });
  assert.deepEqual(failed, { content: [{ type: 'text', text: '不支持的 live_control action: dance' }], isError: true });
});

test('after the application is killed, its stale file gives the connection error quickly', async () => {
  const { pid } = JSON.parse(readFileSync(bridgeFile, 'utf8'));
  process.kill(pid, 'SIGKILL');
  await waitFor(() => {
    try {
      process.kill(pid, 0);
      return false;
    } catch {
      return true;
    }
  }, { what: 'the application to end' });
  assert.ok(existsSync(bridgeFile), 'a killed application leaves its file behind');
  const started = Date.now();
  const result = await client.callTool({ name: 'workspace_list', arguments: {} });
  assert.deepEqual(result, {
    content: [{ type: 'text', text: '无法连接到正在运行的 Quillary 桌面应用，请先打开 Quillary' }],
    isError: true,
  });
  assert.ok(Date.now() - started < 4000, 'no longer than the connect limit');
  assert.equal((await client.listTools()).tools.length, 15);
});
