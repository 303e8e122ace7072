// Runs `sketchloom-desktop --mcp` as a client would, and fakes the running application's bridge.
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const root = resolve(new URL('.', import.meta.url).pathname, '../../..');
export const binary = join(process.env.QUILLARY_BUILD ?? join(root, 'build'), 'sketchloom-desktop');

/** An environment with a private HOME and no inherited bridge settings. */
export function privateEnv(extra = {}) {
  const home = mkdtempSync(join(tmpdir(), 'quillary-mcp-'));
  const env = { ...process.env, HOME: home };
  delete env.XDG_CONFIG_HOME;
  delete env.SKETCHLOOM_MCP_BRIDGE;
  for (const [key, value] of Object.entries(extra)) {
    if (value === undefined) delete env[key];
    else env[key] = value;
  }
  return { home, env };
}

/** Writes a discovery file where the proxy looks for it by default (HOME/.config/...). */
export function writeDiscovery(home, content) {
  const dir = join(home, '.config', 'com.quillary.studio');
  mkdirSync(dir, { recursive: true });
  const path = join(dir, 'mcp-bridge.json');
  writeFileSync(path, typeof content === 'string' ? content : JSON.stringify(content, null, 2));
  return path;
}

/** Feeds `input` (a string or Buffer) to one proxy run; resolves with its lines, stderr and status. */
export function runProxy(input, env) {
  return new Promise((done, fail) => {
    const child = spawn(binary, ['--mcp'], { env, stdio: ['pipe', 'pipe', 'pipe'] });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (c) => (stdout += c));
    child.stderr.on('data', (c) => (stderr += c));
    child.on('error', fail);
    child.on('close', (code) => {
      const lines = stdout.split('\n');
      if (lines.at(-1) === '') lines.pop();
      done({ lines, messages: lines.map((l) => JSON.parse(l)), stdout, stderr, code });
    });
    child.stdin.end(input);
  });
}

/**
 * A fake bridge on 127.0.0.1: records each raw request and answers with `respond(requestText)`,
 * which returns the raw bytes to send (the socket is then closed) or 'reset' to abort the connection.
 */
export async function fakeBridge(respond) {
  const requests = [];
  const server = createServer((socket) => {
    let text = '';
    socket.on('data', (chunk) => {
      text += chunk;
      const end = text.indexOf('\r\n\r\n');
      if (end < 0) return;
      const length = Number(/Content-Length: (\d+)/i.exec(text)?.[1] ?? 0);
      if (Buffer.byteLength(text.slice(end + 4)) < length) return;
      requests.push(text);
      const answer = respond(text);
      if (answer === 'reset') socket.resetAndDestroy();
      else socket.end(answer);
    });
    socket.on('error', () => {});
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return { port: server.address().port, requests, close: () => new Promise((r) => server.close(r)) };
}

/** A port on 127.0.0.1 that nothing listens on. */
export async function closedPort() {
  const server = createServer();
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const { port } = server.address();
  await new Promise((r) => server.close(r));
  return port;
}

export function httpAnswer(status, body) {
  return `HTTP/1.1 ${status} X\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`;
}

export const line = (message) => JSON.stringify(message) + '\n';
