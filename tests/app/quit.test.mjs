// The application started as a user starts it, without the test driver: a document given on the
// first launch opens, and Quit from the menu ends the process cleanly and removes the bridge's
// discovery file.
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { promisify } from 'node:util';
import { appBinary, waitFor } from './lib/app.mjs';

const run = promisify(execFile);

test('a document given on the first launch opens; Quit from the menu exits 0 and removes the discovery file', async () => {
  const work = mkdtempSync(join(tmpdir(), 'quillary-quit-'));
  const drawing = join(work, 'Harbour plan.quillary');
  writeFileSync(drawing, JSON.stringify({ version: 4, json: { objects: [] }, background: 'grid', updatedAt: 1 }));
  const discovery = join(work, 'com.quillary.studio', 'mcp-bridge.json');
  const app = spawn(appBinary, [drawing], {
    env: { ...process.env, XDG_CONFIG_HOME: work, GTK_A11Y: 'none' },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let stderr = '';
  app.stderr.on('data', (chunk) => (stderr += chunk));
  const ended = new Promise((resolve) => app.once('exit', (code, signal) => resolve({ code, signal })));
  try {
    await waitFor(() => existsSync(discovery), { timeout: 60000, what: 'the discovery file' });
    const window = await waitFor(async () => {
      const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', '^Harbour plan — Quillary$']).catch(() => ({ stdout: '' }));
      return stdout.trim();
    }, { timeout: 30000, what: 'the drawing in the window title' });
    assert.ok(window);

    await run('gdbus', ['call', '--session', '--dest', 'com.quillary.studio', '--object-path', '/com/quillary/studio',
      '--method', 'org.gtk.Actions.Activate', 'menu', "[<'quit'>]", '{}']);
    const exit = await Promise.race([ended, new Promise((resolve) => setTimeout(() => resolve(null), 20000))]);
    assert.deepEqual(exit, { code: 0, signal: null }, `the application quit by itself\n${stderr}`);
    assert.equal(existsSync(discovery), false, 'the discovery file is removed');
  } catch (error) {
    error.message += `\napplication output:\n${stderr}`;
    throw error;
  } finally {
    app.kill('SIGKILL');
    await ended;
    rmSync(work, { recursive: true, force: true });
  }
});
