// Finished stroke rasters become the PNG data URLs the drawing file keeps: encoded by the worker
// where the page can start it, on the page's own thread where it cannot, the same PNG either way.
import assert from 'node:assert/strict';
import { join, resolve } from 'node:path';
import { test } from 'node:test';
import * as esbuild from 'esbuild';
import { openHarness } from './lib/harness.mjs';

const root = resolve(import.meta.dirname, '../..');

async function workerScript() {
  const result = await esbuild.build({
    entryPoints: [join(root, 'web/src/tools/png-worker.ts')], bundle: true, write: false, format: 'iife', target: ['es2022'], logLevel: 'warning',
  });
  return result.outputFiles[0].text;
}

test('each raster gets its own PNG, the one the canvas itself encodes, with the worker and without it', async () => {
  const script = await workerScript();
  let fetched = 0;
  const served = {
    '/png-worker.js': (req, res) => {
      fetched += 1;
      res.writeHead(200, { 'content-type': 'text/javascript; charset=utf-8' });
      res.end(script);
    },
  };
  // A worker that is not there (404) leaves the page to encode on its own thread.
  for (const [what, routes] of [['worker', served], ['no worker', {}]]) {
    const h = await openHarness('web/tests/browser/png-encoding.ts', { routes });
    try {
      assert.deepEqual((await h.call('encodeSeveral', 4)).same, [true, true, true, true], what);
      const { same, warnings } = await h.call('encodeSeveral', 1);
      assert.deepEqual(same, [true], `${what}, again`);
      // A worker that is served does the work itself.
      if (routes === served) assert.deepEqual(warnings, []);
    } finally {
      await h.close();
    }
  }
  assert.equal(fetched, 1, 'the worker is started once and kept');
});
