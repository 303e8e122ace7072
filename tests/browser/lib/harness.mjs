// Chromium harness for page code that needs a real DOM, canvas or Fabric.
//
//   const h = await openHarness('web/tests/browser/model.ts');
//   const result = await h.call('loadFixture', arg1, arg2);   // runs window.harness.loadFixture(arg1, arg2)
//   await h.close();
//
// The entry (TypeScript, repo-relative) is bundled with esbuild and served with a blank page
// from an HTTP server on 127.0.0.1; the entry assigns its test functions to `window.harness`.
// Arguments and results cross the boundary as JSON-like values (playwright serialisation).
// `routes` adds handlers by path: { '/slow': (req, res) => {...} } — e.g. one that never answers.
// Debian's Chromium runs headless with a fresh profile (chromium.mjs); an uncaught page error fails
// the test it happened in.
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import * as esbuild from 'esbuild';
import { launchChromium } from './chromium.mjs';

const root = resolve(import.meta.dirname, '../../..');

export { CHROMIUM_FLAGS } from './chromium.mjs';

async function bundle(entry) {
  const result = await esbuild.build({
    entryPoints: [join(root, entry)],
    bundle: true,
    write: false,
    format: 'iife',
    platform: 'browser',
    target: ['es2022'],
    sourcemap: 'inline',
    logLevel: 'warning',
  });
  return result.outputFiles[0].text;
}

function serve(script, routes) {
  const server = createServer((req, res) => {
    const path = new URL(req.url, 'http://127.0.0.1').pathname;
    if (routes[path]) return routes[path](req, res);
    if (path === '/harness.js') {
      res.writeHead(200, { 'content-type': 'text/javascript; charset=utf-8' });
      return res.end(script);
    }
    if (path === '/') {
      res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
      return res.end('<!doctype html><meta charset="utf-8"><body><script src="/harness.js"></script></body>');
    }
    res.writeHead(404).end();
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done(server)));
}

export async function openHarness(entry, { routes = {} } = {}) {
  const script = await bundle(entry);
  const server = await serve(script, routes);
  const profile = mkdtempSync(join(tmpdir(), 'quillary-chromium-'));
  const context = await launchChromium(profile);
  const page = context.pages()[0] ?? (await context.newPage());
  const origin = `http://127.0.0.1:${server.address().port}`;
  await page.goto(`${origin}/`);
  await page.waitForFunction(() => 'harness' in window);
  return {
    page,
    origin,
    call: (name, ...args) => page.evaluate(([n, a]) => window.harness[n](...a), [name, args]),
    async close() {
      await context.close();
      server.closeAllConnections();
      await new Promise((done) => server.close(done));
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
