// The official MCP SDK client talking to the "--mcp" proxy over standard input and output.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { binary, fakeBridge, httpAnswer, privateEnv, writeDiscovery } from './lib/proxy.mjs';

const TOOLS = [
  'canvas_get_state', 'canvas_add_elements', 'canvas_update_elements', 'canvas_delete_elements', 'canvas_history',
  'canvas_set_view', 'flowchart_create', 'workspace_list', 'workspace_create', 'workspace_link_folder',
  'workspace_unlink_folder', 'file_search', 'file_manage', 'live_list_displays', 'live_control',
];

test('an SDK client lists the tools, and finds a bridge that appears while the proxy runs', async () => {
  const { home, env } = privateEnv();
  const transport = new StdioClientTransport({ command: binary, args: ['--mcp'], env, stderr: 'pipe' });
  let stderr = '';
  transport.stderr.on('data', (c) => (stderr += c));
  const client = new Client({ name: 'quillary-test', version: '1.0.0' });
  const bridge = await fakeBridge(() =>
    httpAnswer(200, JSON.stringify({ ok: true, result: { content: [{ type: 'text', text: 'hello' }], isError: false } })));
  try {
    await client.connect(transport);
    assert.deepEqual(client.getServerVersion(), { name: 'quillary', version: '1.0.0' });
    assert.ok(client.getServerCapabilities().tools);

    const { tools } = await client.listTools();
    assert.deepEqual(tools.map((t) => t.name), TOOLS);
    const history = tools.find((t) => t.name === 'canvas_history');
    assert.deepEqual(history.inputSchema.required, ['action']);
    assert.deepEqual(history.inputSchema.properties.steps, {
      type: 'integer', minimum: 1, maximum: 20, description: '连续执行步数，默认 1',
    });

    const closed = await client.callTool({ name: 'workspace_list', arguments: {} });
    assert.equal(closed.isError, true);
    assert.equal(closed.content[0].text, '未找到 Quillary 运行时桥接信息，请先启动 Quillary 桌面应用');

    writeDiscovery(home, { port: bridge.port, token: 't', pid: 1 });
    const open = await client.callTool({ name: 'workspace_list', arguments: {} });
    assert.deepEqual(open, { content: [{ type: 'text', text: 'hello' }], isError: false });
    await client.ping();
  } finally {
    await client.close();
    await bridge.close();
  }
  assert.equal(stderr, '');
});
