// The "--mcp" proxy against the real executable: line protocol, the bridge request, every tool error.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import { closedPort, fakeBridge, httpAnswer, line, privateEnv, runProxy, writeDiscovery } from './lib/proxy.mjs';

const NOT_FOUND = '未找到 Quillary 运行时桥接信息，请先启动 Quillary 桌面应用';
const call = (id, name = 'workspace_list', args) =>
  line({ jsonrpc: '2.0', id, method: 'tools/call', params: { name, ...(args && { arguments: args }) } });
const toolError = (text) => ({ content: [{ type: 'text', text }], isError: true });

describe('line protocol', () => {
  test('answers each line in order, skips blanks and notifications, and ends cleanly', async () => {
    const { env } = privateEnv();
    const input = [
      line({ jsonrpc: '2.0', id: 1, method: 'initialize', params: { protocolVersion: '2025-06-18' } }),
      '\r\n',
      '    \n',
      line({ jsonrpc: '2.0', method: 'notifications/initialized' }),
      '{"jsonrpc":"2.0","id":"a","method":"initialize"}\r\n',
      line({ id: 2, method: 'initialize', params: { protocolVersion: 7 } }),
      line({ id: null, method: 'ping' }),
      '{"id":3} {"id":4}\n',
      'not json\n',
      line({ id: 5, method: 'resources/list' }),
      line({ id: 6 }),
      line([{ id: 7, method: 'ping' }]),
      '42\n',
      line({ id: 8, method: 'tools/list' }),
      '  {"id":9,"method":"ping"}  ', // last line without a line feed
    ].join('');
    const { messages, stderr, code } = await runProxy(input, env);
    assert.equal(code, 0);
    assert.equal(stderr, '');
    const serverInfo = { name: 'quillary', version: '1.0.0' };
    const init = (id, protocolVersion) => ({
      jsonrpc: '2.0', id, result: { protocolVersion, capabilities: { tools: {} }, serverInfo },
    });
    assert.deepEqual(messages[0], init(1, '2025-06-18'));
    assert.deepEqual(messages[1], init('a', '2024-11-05'));
    assert.deepEqual(messages[2], init(2, '2024-11-05'));
    assert.deepEqual(messages[3], { jsonrpc: '2.0', id: null, result: {} });
    for (const parseError of [messages[4], messages[5]]) {
      assert.equal(parseError.id, null);
      assert.equal(parseError.error.code, -32700);
      assert.match(parseError.error.message, /^Parse error: ./);
    }
    assert.deepEqual(messages[6], { jsonrpc: '2.0', id: 5, error: { code: -32601, message: 'Method not found: resources/list' } });
    assert.deepEqual(messages[7], { jsonrpc: '2.0', id: 6, error: { code: -32601, message: 'Method not found: ' } });
    assert.equal(messages[8].id, 8);
    assert.equal(messages[8].result.tools.length, 15);
    assert.deepEqual(messages[9], { jsonrpc: '2.0', id: 9, result: {} });
    assert.equal(messages.length, 10);
  });

  test('answers are compact JSON with keys in ascending order', async () => {
    const { lines } = await runProxy(line({ id: 1, method: 'ping' }) + line({ id: 2, method: 'x' }), privateEnv().env);
    assert.deepEqual(lines, [
      '{"id":1,"jsonrpc":"2.0","result":{}}',
      '{"error":{"code":-32601,"message":"Method not found: x"},"id":2,"jsonrpc":"2.0"}',
    ]);
  });

  test('a line that is not UTF-8 ends the session', async () => {
    // A stray byte, an overlong "/", a surrogate, a cut-off sequence, a code point past U+10FFFF.
    for (const bad of [[0xff], [0xc0, 0xaf], [0xed, 0xa0, 0x80], [0xe2, 0x82], [0xf4, 0x90, 0x80, 0x80]]) {
      const input = Buffer.concat([
        Buffer.from(line({ id: 1, method: 'ping' })),
        Buffer.from([0x7b, ...bad, 0x7d, 0x0a]),
        Buffer.from(line({ id: 2, method: 'ping' })),
      ]);
      const { messages, code, stderr } = await runProxy(input, privateEnv().env);
      assert.deepEqual(messages.map((m) => m.id), [1], bad.join(' '));
      assert.equal(code, 0);
      assert.equal(stderr, '');
    }
  });

  test('UTF-8 of every length and a NUL byte are read on', async () => {
    const input = Buffer.concat([
      Buffer.from(line({ id: 1, method: 'ping', params: { text: 'é中🖋' } })),
      Buffer.from([0x7b, 0x00, 0x7d, 0x0a]), // valid UTF-8, not JSON
      Buffer.from(line({ id: 2, method: 'ping' })),
    ]);
    const { messages } = await runProxy(input, privateEnv().env);
    assert.deepEqual(messages.map((m) => m.id), [1, null, 2]);
    assert.equal(messages[1].error.code, -32700);
  });

  test('JSON nested too deeply is a parse error, and the session goes on', async () => {
    const nested = (depth) => '['.repeat(depth) + ']'.repeat(depth);
    const input = `{"id":1,"method":"ping","params":${nested(1_000_000)}}\n` +
      `{"id":2,"method":"ping","params":${nested(127)}}\n`;
    const { messages, code } = await runProxy(input, privateEnv().env);
    assert.equal(code, 0);
    assert.deepEqual(messages, [
      { jsonrpc: '2.0', id: null, error: { code: -32700, message: 'Parse error: JSON nested deeper than 128 levels' } },
      { jsonrpc: '2.0', id: 2, result: {} },
    ]);
  });

  test('a very long line is read whole', async () => {
    const padding = 'x'.repeat(100_000);
    const { messages } = await runProxy(line({ id: 1, method: 'ping', params: { padding } }), privateEnv().env);
    assert.deepEqual(messages, [{ jsonrpc: '2.0', id: 1, result: {} }]);
  });
});

describe('tools/call', () => {
  test('sends the exact request head with the token and passes the result through', async () => {
    const result = { content: [{ type: 'text', text: '{\n  "projects": []\n}' }], isError: false };
    const bridge = await fakeBridge(() => httpAnswer(200, JSON.stringify({ ok: true, result })));
    try {
      const { home, env } = privateEnv();
      const token = '0f8e2b7c-1d2a-4b3c-8d4e-5f6a7b8c9d0e';
      writeDiscovery(home, { port: bridge.port, token, pid: 1 });
      const { messages, stderr } = await runProxy(call(1, 'canvas_add_elements', { elements: [{ type: 'text', text: '你好' }] }), env);
      assert.deepEqual(messages, [{ jsonrpc: '2.0', id: 1, result }]);
      assert.equal(stderr, '');
      const body = '{"method":"tools/call","params":{"arguments":{"elements":[{"text":"你好","type":"text"}]},"name":"canvas_add_elements"}}';
      assert.equal(bridge.requests[0], 'POST /rpc HTTP/1.1\r\n' +
        `Host: 127.0.0.1:${bridge.port}\r\n` +
        `Authorization: Bearer ${token}\r\n` +
        'Content-Type: application/json\r\n' +
        `Content-Length: ${Buffer.byteLength(body)}\r\n` +
        'Connection: close\r\n\r\n' + body);
    } finally {
      await bridge.close();
    }
  });

  test('a call without params sends an empty object', async () => {
    const bridge = await fakeBridge(() => httpAnswer(200, '{"ok":true,"result":{"content":[],"isError":false}}'));
    try {
      const { home, env } = privateEnv();
      writeDiscovery(home, { port: bridge.port, token: 't', pid: 1 });
      const { messages } = await runProxy(line({ id: 1, method: 'tools/call' }), env);
      assert.deepEqual(messages[0].result, { content: [], isError: false });
      assert.match(bridge.requests[0], /\r\n\r\n\{"method":"tools\/call","params":\{\}\}$/);
    } finally {
      await bridge.close();
    }
  });

  // Each case: how to set up the environment and the bridge, and the tool error text expected.
  const cases = [
    { what: 'neither HOME nor XDG_CONFIG_HOME', env: { HOME: undefined }, text: '无法获取 HOME 环境变量' },
    { what: 'no discovery file', text: NOT_FOUND },
    { what: 'override pointing at a missing file', env: { SKETCHLOOM_MCP_BRIDGE: '/nonexistent/mcp-bridge.json' }, text: NOT_FOUND },
    { what: 'discovery file not JSON', file: 'port=1', text: /^桥接配置文件损坏: ./ },
    { what: 'discovery file lacking pid', file: { port: 1, token: 't' }, text: /^桥接配置文件损坏: .*pid/ },
    { what: 'nothing listens on the port (a stale file)', stale: true, text: '无法连接到正在运行的 Quillary 桌面应用，请先打开 Quillary' },
    { what: 'answer without a header end', answer: 'HTTP/1.1 200 OK\r\n', text: '本地桥返回了无效的 HTTP 响应' },
    { what: 'connection closed without an answer', answer: '', text: '本地桥返回了无效的 HTTP 响应' },
    { what: 'connection reset', answer: 'reset', text: /^读取本地桥响应失败: ./ },
    { what: 'answer body not JSON', answer: httpAnswer(200, 'oops'), text: /^解析本地桥 JSON 失败: ./ },
    { what: 'wrong token (403 read for its body)', answer: httpAnswer(403, '{"error":"Forbidden"}'), text: 'Forbidden' },
    { what: 'answer without result or error', answer: httpAnswer(200, '{"ok":false}'), text: 'Quillary 返回了未知错误' },
    { what: 'answer with a non-string error', answer: httpAnswer(200, '{"error":5}'), text: 'Quillary 返回了未知错误' },
    { what: 'unsupported method answer', answer: httpAnswer(200, '{"error":"Unsupported method: x","ok":false}'), text: 'Unsupported method: x' },
  ];
  for (const c of cases) {
    test(`tool error: ${c.what}`, async () => {
      const bridge = c.answer !== undefined ? await fakeBridge(() => c.answer) : null;
      try {
        const { home, env } = privateEnv(c.env);
        if (c.file) writeDiscovery(home, c.file);
        if (bridge) writeDiscovery(home, { port: bridge.port, token: 't', pid: 1 });
        if (c.stale) writeDiscovery(home, { port: await closedPort(), token: 't', pid: 999999 });
        const { messages, stderr, code } = await runProxy(call(1) + line({ id: 2, method: 'ping' }), env);
        assert.equal(code, 0);
        assert.equal(stderr, '');
        assert.equal(messages.length, 2, 'the proxy goes on after a failed call');
        const { result } = messages[0];
        assert.equal(result.isError, true);
        assert.equal(result.content.length, 1);
        if (typeof c.text === 'string') assert.deepEqual(result, toolError(c.text));
        else assert.match(result.content[0].text, c.text);
      } finally {
        await bridge?.close();
      }
    });
  }

  test('the discovery file is found under XDG_CONFIG_HOME, and the override wins over both', async () => {
    const bridge = await fakeBridge(() => httpAnswer(200, '{"ok":true,"result":"reached"}'));
    try {
      const { home: xdg } = privateEnv();
      const { home, env } = privateEnv({ XDG_CONFIG_HOME: xdg });
      // XDG_CONFIG_HOME/com.quillary.studio, not HOME/.config
      const dir = `${xdg}/com.quillary.studio`;
      mkdirSync(dir, { recursive: true });
      writeFileSync(`${dir}/mcp-bridge.json`, JSON.stringify({ port: bridge.port, token: 't', pid: 1 }));
      writeDiscovery(home, 'broken');
      assert.equal((await runProxy(call(1), env)).messages[0].result, 'reached');

      const other = writeDiscovery(privateEnv().home, { port: bridge.port, token: 'x', pid: 1 });
      env.SKETCHLOOM_MCP_BRIDGE = other;
      assert.equal((await runProxy(call(1), env)).messages[0].result, 'reached');
      assert.match(bridge.requests[1], /Authorization: Bearer x\r\n/);
    } finally {
      await bridge.close();
    }
  });
});
