// The built editor page (build/web/app) in headless Chromium, with the real shell bridge talking to a
// scripted native side instead of the application (drawings crossing as bytes, as in the application):
//
//   const editor = await openEditorPage({ commands: { open_file: async ({ path }) => ({ ... }) } });
//   editor.calls              every command the page invoked: [{ command, args }]
//   await editor.emit('settings-changed', record)      an event from the native side
//   await editor.close();
//
// Commands without a handler answer from `defaults` below; a handler may throw a string, which the
// page receives as the native error text. `routes` serves extra paths (see harness.mjs); `atStart` is
// script run at document start, right after the bridge, before any page script.
import { randomUUID } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve } from 'node:path';
import { launchChromium } from './chromium.mjs';

const root = resolve(import.meta.dirname, '../../..');
/** The built pages the editor page is served from. */
export const app = join(process.env.QUILLARY_BUILD ?? join(root, 'build'), 'web', 'app');
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml', '.quillary': 'application/json' };

export const SETTINGS = {
  launchMode: 'blank', appearance: 'light', chromeTheme: 'dark', language: 'en', defaultBackground: 'paper',
  showRulers: false, defaultStrokeWidth: 5, autoSave: true, launcherView: 'cards', maxOpenTabs: 20,
};

const defaults = {
  get_settings: () => SETTINGS,
  save_settings: ({ settings }) => settings,
  workspace: () => [{ id: 'default', name: 'Work', roots: [] }],
  recovery: () => null,
  recovery_drafts: () => [],
  document_open_queue: () => [],
  list_folder: () => [],
  mcp_status: () => ({ running: false, port: null, configSnippet: {} }),
};

function serve(routes, native) {
  const server = createServer((req, res) => {
    const path = new URL(req.url, 'http://127.0.0.1').pathname;
    if (routes[path]) return routes[path](req, res);
    if (path.startsWith('/.handout/') || path.startsWith('/.command/')) return native(path, req, res);
    const file = normalize(join(app, path === '/' ? 'index.html' : path));
    if (!file.startsWith(app)) return res.writeHead(403).end();
    try {
      const body = readFileSync(file);
      res.writeHead(200, { 'content-type': `${TYPES[extname(file)] ?? 'application/octet-stream'}; charset=utf-8` });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done(server)));
}

export async function openEditorPage({ commands = {}, routes = {}, ready = true, atStart = '' } = {}) {
  const calls = [];
  const call = async (command, args) => {
    calls.push({ command, args });
    const handler = commands[command] ?? defaults[command] ?? (() => null);
    try {
      return { value: (await handler(args)) ?? null };
    } catch (error) {
      return { error: typeof error === 'string' ? error : String(error) };
    }
  };
  // As the application does: an opened drawing's text is handed out once under a token, a save's
  // text arrives as the body of a request to the page's own origin.
  const handouts = new Map();
  const native = async (path, req, res) => {
    if (path.startsWith('/.handout/')) {
      const token = decodeURIComponent(path.slice('/.handout/'.length));
      const text = handouts.get(token);
      handouts.delete(token);
      if (text === undefined) return res.writeHead(404).end('not found');
      return res.writeHead(200, { 'content-type': 'application/json' }).end(text);
    }
    const chunks = [];
    for await (const chunk of req) chunks.push(chunk);
    const args = JSON.parse(decodeURIComponent(req.headers['x-quillary-args'] ?? '%7B%7D'));
    const reply = await call(path.slice('/.command/'.length), { ...args, text: Buffer.concat(chunks).toString('utf8') });
    res.writeHead(200, { 'content-type': 'application/json' }).end(JSON.stringify(reply));
  };
  const server = await serve(routes, native);
  const profile = mkdtempSync(join(tmpdir(), 'quillary-chromium-'));
  const context = await launchChromium(profile, { viewport: { width: 1200, height: 800 } });
  const page = context.pages()[0] ?? (await context.newPage());
  await page.exposeFunction('__nativeCall', async (message) => {
    const { command, args } = JSON.parse(message);
    const reply = await call(command, args);
    if (command === 'open_file' && reply.value && typeof reply.value.text === 'string') {
      const { text, ...rest } = reply.value;
      const token = randomUUID();
      handouts.set(token, text);
      reply.value = { ...rest, token };
    }
    return JSON.stringify(reply);
  });
  await page.exposeFunction('__nativeWindow', (message) => calls.push({ window: JSON.parse(message) }));
  await page.addInitScript(`
    window.webkit = { messageHandlers: {
      quillary: { postMessage: (message) => window.__nativeCall(message) },
      quillaryWindow: { postMessage: (message) => void window.__nativeWindow(message) },
    } };
    ${readFileSync(join(app, 'shell-bridge.js'), 'utf8')}
    ${atStart}`);
  const origin = `http://127.0.0.1:${server.address().port}`;
  await page.goto(`${origin}/`);
  if (ready) await page.waitForFunction(() => document.body.dataset.ready === 'true' && !document.getElementById('studio').inert);
  return {
    page,
    origin,
    calls,
    emit: (event, payload) => page.evaluate(([e, p]) => window.__quillary.dispatch(e, p), [event, payload]),
    /** The page is ready and no document operation is running. */
    idle: () => page.waitForFunction(() => document.body.dataset.ready === 'true' && !document.getElementById('studio').inert),
    async close() {
      await context.close();
      server.closeAllConnections();
      await new Promise((done) => server.close(done));
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
