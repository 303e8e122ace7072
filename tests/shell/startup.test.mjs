// Process-level behaviour of the executable: proxy mode and start-up failure.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { join, resolve } from 'node:path';
import { test } from 'node:test';

const build = process.env.QUILLARY_BUILD ?? resolve(new URL('.', import.meta.url).pathname, '../../build');
const app = join(build, 'sketchloom-desktop');

test('"--mcp" with no input exits 0 at once and writes nothing', () => {
  for (const args of [['--mcp'], ['x.quillary', '--mcp']]) {
    const result = spawnSync(app, args, { input: '', timeout: 15000, env: { ...process.env, DISPLAY: '' } });
    assert.equal(result.error, undefined, `${args}: ended within the time limit`);
    assert.equal(result.status, 0, `${args}`);
    assert.equal(result.stdout.length, 0);
    assert.equal(result.stderr.length, 0);
  }
});

test('without a display the application reports "Quillary startup" and fails', () => {
  const env = { ...process.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const result = spawnSync(app, [], { timeout: 10000, env });
  // It ends by itself with a failure status: neither hanging until killed nor dying of a signal.
  assert.equal(result.error, undefined, 'the application ended within the time limit');
  assert.equal(result.signal, null);
  assert.ok(Number.isInteger(result.status) && result.status !== 0, `exit status ${result.status}`);
  assert.match(result.stderr.toString(), /^Quillary startup/m);
});
