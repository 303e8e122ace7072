// Quitting while everything is in flight: a file dialog open, a LAN show with viewers waiting on
// their polls, a save to disk and a tool call under way. The session asks the application to end
// (SIGTERM, as a logout does); it exits by itself with status 0, removes its discovery file and
// leaves any file it had started to save whole.
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { promisify } from 'node:util';
import { appBinary, waitFor } from './lib/app.mjs';

const run = promisify(execFile);

function post(port, token, body) {
  return new Promise((resolve) => {
    const req = request({ host: '127.0.0.1', port, path: '/rpc', method: 'POST',
      headers: { authorization: `Bearer ${token}`, 'content-type': 'application/json' } }, (res) => {
      let text = '';
      res.on('data', (chunk) => (text += chunk));
      res.on('end', () => resolve({ status: res.statusCode, text }));
      res.on('error', () => resolve({ status: 0, text }));
    });
    req.on('error', () => resolve({ status: 0, text: '' }));
    req.end(JSON.stringify(body));
  });
}
const tool = (bridge, name, args) => post(bridge.port, bridge.token, { method: 'tools/call', params: { name, arguments: args } });
const toolText = (answer) => JSON.parse(answer.text).result.content[0].text;

// A viewer polling the show until told to stop or refused.
function viewer(invitation, id) {
  const url = new URL(invitation);
  const token = url.hash.slice(1);
  let since = 0;
  let stopped = false;
  let scenes = 0;
  const once = () => new Promise((resolve) => {
    const req = request({ host: url.hostname, port: url.port, path: `/scene?since=${since}`,
      headers: { authorization: `Bearer ${token}`, 'x-viewer-id': id } }, (res) => {
      let text = '';
      res.on('data', (chunk) => (text += chunk));
      res.on('end', () => {
        if (res.statusCode === 200) {
          scenes += 1;
          since = JSON.parse(text).at(-1).revision;
        }
        resolve(res.statusCode);
      });
    });
    req.on('error', () => resolve(0));
    req.end();
  });
  const loop = (async () => {
    while (!stopped) {
      const status = await once();
      if (status === 403 || status === 0) return;
    }
  })();
  return { stop: () => (stopped = true), ended: loop, get scenes() { return scenes; } };
}

test('a requested end with a dialog open, a LAN show with viewers, a save and a tool call in flight exits 0 and loses no save', async () => {
  const work = mkdtempSync(join(tmpdir(), 'quillary-quit-load-'));
  const drawing = join(work, 'Load plan.quillary');
  writeFileSync(drawing, JSON.stringify({ version: 4, json: { objects: [] }, background: 'grid', updatedAt: 1 }));
  const discovery = join(work, 'com.quillary.studio', 'mcp-bridge.json');
  const app = spawn(appBinary, [drawing], {
    env: { ...process.env, XDG_CONFIG_HOME: work, GTK_A11Y: 'none', QUILLARY_LAN_BIND: '127.0.0.1', LANGUAGE: 'en' },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let stderr = '';
  app.stderr.on('data', (chunk) => (stderr += chunk));
  const ended = new Promise((resolve) => app.once('exit', (code, signal) => resolve({ code, signal, at: performance.now() })));
  const viewers = [];
  try {
    await waitFor(() => existsSync(discovery), { timeout: 60000, what: 'the discovery file' });
    await waitFor(async () => {
      const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', '^Load plan — Quillary$']).catch(() => ({ stdout: '' }));
      return stdout.trim();
    }, { timeout: 60000, what: 'the drawing in the window title' });
    const bridge = JSON.parse(readFileSync(discovery, 'utf8'));

    // Enough on the canvas that its save takes a moment.
    const elements = Array.from({ length: 60 }, (_, i) => ({ type: 'text', text: `${i} ${'lorem ipsum '.repeat(30)}`, x: (i % 20) * 60, y: Math.floor(i / 20) * 60 }));
    const added = await tool(bridge, 'canvas_add_elements', { elements });
    assert.equal(added.status, 200, added.text);
    assert.equal(JSON.parse(added.text).result.isError, false, added.text);

    const started = await tool(bridge, 'live_control', { action: 'start', mode: 'lan' });
    const invitation = toolText(started).match(/http:\/\/127\.0\.0\.1:\d+\/#[0-9a-f-]+/)?.[0];
    assert.ok(invitation, toolText(started));
    for (let i = 0; i < 4; i += 1) viewers.push(viewer(invitation, `viewer-${i}`));
    await waitFor(() => viewers.every((v) => v.scenes > 0), { timeout: 30000, what: 'every viewer seeing the scene' });

    // The open dialog (a real one: no test answers are set) is waited on by a task thread.
    await run('gdbus', ['call', '--session', '--dest', 'com.quillary.studio', '--object-path', '/com/quillary/studio',
      '--method', 'org.gtk.Actions.Activate', 'menu', "[<'open'>]", '{}']);
    await waitFor(async () => {
      const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', '^Open Drawing$']).catch(() => ({ stdout: '' }));
      return stdout.trim();
    }, { timeout: 30000, what: 'the open dialog' });

    // A save and a tool call under way, then the end is asked for.
    const saved = join(work, 'Saved copy.sketchloom');
    const saving = tool(bridge, 'file_manage', { action: 'save', path: saved });
    const pending = tool(bridge, 'canvas_get_state', {});
    // The page may hold the save until the dialog is answered; the end is asked for either way.
    const saveStarted = await waitFor(() => readdirSync(work).some((name) => name.startsWith('.tmp') || name === 'Saved copy.sketchloom'),
      { timeout: 5000, interval: 5, what: 'the save under way' }).then(() => true, () => false);
    const asked = performance.now();
    app.kill('SIGTERM');
    const exit = await Promise.race([ended, new Promise((resolve) => setTimeout(() => resolve(null), 60000))]);
    assert.ok(exit, `the application ended by itself\n${stderr}`);
    assert.deepEqual({ code: exit.code, signal: exit.signal }, { code: 0, signal: null }, stderr);
    console.log(`quit under load: exited ${Math.round(exit.at - asked)} ms after the request; the save had ${saveStarted ? '' : 'not '}started`);
    await Promise.all([saving, pending]);

    assert.equal(existsSync(discovery), false, 'the discovery file is removed');
    if (saveStarted) assert.ok(existsSync(saved), 'the save that had started was finished');
    if (existsSync(saved)) assert.equal(JSON.parse(readFileSync(saved, 'utf8')).json.objects.length, 200, 'the saved file is whole');
    assert.deepEqual(readdirSync(work).filter((name) => name.startsWith('.tmp')), [], 'no temporary file is left');
    await Promise.all(viewers.map((v) => v.ended));
  } catch (error) {
    error.message += `\napplication output:\n${stderr}`;
    throw error;
  } finally {
    for (const v of viewers) v.stop();
    app.kill('SIGKILL');
    await ended;
    rmSync(work, { recursive: true, force: true });
  }
});
