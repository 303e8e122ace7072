// The public relay's frames for a 1,000-object drawing in which one object moves, against sending
// the whole scene each time, measured side by side in one run (Node's WebCrypto and gzip):
//   bytes   sealed delta frame  vs  sealed full frame
//   time    diff + encode + seal of the delta  vs  encode + seal of the full scene
// Medians of 41 rounds.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import * as esbuild from 'esbuild';

const root = resolve(import.meta.dirname, '../..');
const work = mkdtempSync(join(tmpdir(), 'quillary-relay-bench-'));
const entry = join(work, 'relay.mjs');
const bundled = await esbuild.build({
  stdin: {
    contents: `export { SceneDiffer } from './web/src/relay/differ';
      export { encodeFrame } from './web/src/relay/frame-codec';
      export { makeContentKey, seal } from './web/src/relay/crypto';`,
    resolveDir: root,
    loader: 'ts',
  },
  bundle: true, write: false, format: 'esm', platform: 'node', logLevel: 'warning',
});
writeFileSync(entry, bundled.outputFiles[0].text);
const { SceneDiffer, encodeFrame, makeContentKey, seal } = await import(entry);
rmSync(work, { recursive: true, force: true });

const id = (n) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;
const points = (n) => Array.from({ length: 40 }, (_, i) => ['L', n + i * 3.25, n * 0.5 + Math.sin(i) * 12.5]);
function scene(moved) {
  const objects = {};
  for (let n = 0; n < 1000; n++) {
    objects[id(n)] = { type: 'Path', sketchloomId: id(n), left: n === 0 ? moved : n * 7, top: n * 3, stroke: '#1e1e1e', strokeWidth: 4, path: [['M', 0, 0], ...points(n)] };
  }
  return { background: 'grid', objects, order: Object.keys(objects), preview: '', viewport: { x: 400, y: 300, zoom: 1, width: 800, height: 600 } };
}

const key = await makeContentKey();
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const differ = new SceneDiffer();
let revision = 1;
await differ.next(scene(0), revision, true);
const delta = { ms: [], bytes: 0 };
const full = { ms: [], bytes: 0 };
for (let round = 1; round <= 41; round++) {
  const next = scene(round);
  let start = performance.now();
  const update = await differ.next(next, ++revision, false);
  const frame = await seal(key, await encodeFrame(update, true), `bench:${revision}`);
  delta.ms.push(performance.now() - start);
  delta.bytes = frame.length;
  start = performance.now();
  const whole = await seal(key, await encodeFrame({ version: 2, revision, baseRevision: 0, reset: true, assets: {}, dropAssets: [], scene: next }, true), `bench:${revision}`);
  full.ms.push(performance.now() - start);
  full.bytes = whole.length;
}
console.log('1,000 paths, one of them moving');
console.log(`  bytes  delta ${String(delta.bytes).padStart(9)}   full scene ${String(full.bytes).padStart(9)}   ratio ${(delta.bytes / full.bytes).toFixed(4)}`);
console.log(`  time   delta ${median(delta.ms).toFixed(1).padStart(7)} ms full scene ${median(full.ms).toFixed(1).padStart(7)} ms ratio ${(median(delta.ms) / median(full.ms)).toFixed(2)}`);
