// The built editor page (build/web/app) in headless Chromium, with the real shell bridge talking to a
// scripted native side instead of the application:
//
//   const editor = await openEditorPage({ commands: { open_file: async ({ path }) => ({ ... }) } });
//   editor.calls              every command the page invoked: [{ command, args }]
//   await editor.emit('settings-changed', record)      an event from the native side
//   await editor.close();
//
// Commands without a handler answer from `defaults` below; a handler may throw a string, which the
// page receives as the native error text. `routes` serves extra paths (see harness.mjs); `atStart` is
// script run at document start, right after the bridge, before any page script.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve } from 'node:path';
import { launchChromium } from './chromium.mjs';

const root = resolve(import.meta.dirname, '../../..');
const app = join(process.env.QUILLARY_BUILD ?? join(root, 'build'), 'web', 'app');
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
  document_open_queue: () => [],
  list_folder: () => [],
  mcp_status: () => ({ running: false, port: null, configSnippet: {} }),
};

function serve(routes) {
  const server = createServer((req, res) => {
    const path = new URL(req.url, 'http://127.0.0.1').pathname;
    if (routes[path]) return routes[path](req, res);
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
  const server = await serve(routes);
  const profile = mkdtempSync(join(tmpdir(), 'quillary-chromium-'));
  const context = await launchChromium(profile, { viewport: { width: 1200, height: 800 } });
  const page = context.pages()[0] ?? (await context.newPage());
  const calls = [];
  await page.exposeFunction('__nativeCall', async (message) => {
    const { command, args } = JSON.parse(message);
    calls.push({ command, args });
    const handler = commands[command] ?? defaults[command] ?? (() => null);
    try {
      return JSON.stringify({ value: (await handler(args)) ?? null });
    } catch (error) {
      return JSON.stringify({ error: typeof error === 'string' ? error : String(error) });
    }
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
