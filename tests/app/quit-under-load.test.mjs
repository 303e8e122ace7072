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

// A drawing large enough that its save takes a moment.
const OBJECTS = 3000;
const objects = Array.from({ length: OBJECTS }, (_, i) => (i % 3 === 0
  ? { type: 'Textbox', version: '7.4.0', left: (i % 60) * 80, top: Math.floor(i / 60) * 80, width: 70, fontSize: 12,
    text: `${i} ${'lorem ipsum '.repeat(40)}`, sketchloomKind: 'text' }
  : { type: 'Rect', version: '7.4.0', left: (i % 60) * 80, top: Math.floor(i / 60) * 80, width: 60, height: 40, fill: '#88aa44',
    sketchloomKind: 'shape' }));

const visibleWindows = async () => {
  const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', '.']).catch(() => ({ stdout: '' }));
  return stdout.split('\n').filter(Boolean);
};

test('a requested end with a dialog open, a LAN show with viewers, a save and a tool call in flight exits 0 and loses no save', async () => {
  const work = mkdtempSync(join(tmpdir(), 'quillary-quit-load-'));
  const drawing = join(work, 'Load plan.quillary');
  writeFileSync(drawing, JSON.stringify({ version: 4, json: { version: '7.4.0', objects }, background: 'grid', updatedAt: 1 }));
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
    const bridge = JSON.parse(readFileSync(discovery, 'utf8'));
    await waitFor(async () => {
      const state = await tool(bridge, 'canvas_get_state', {});
      return state.status === 200 && !JSON.parse(state.text).result.isError && JSON.parse(toolText(state)).count === OBJECTS;
    }, { timeout: 120000, interval: 500, what: 'the drawing open on the canvas' });

    const started = await tool(bridge, 'live_control', { action: 'start', mode: 'lan' });
    const invitation = toolText(started).match(/http:\/\/127\.0\.0\.1:\d+\/#[0-9a-f-]+/)?.[0];
    assert.ok(invitation, toolText(started));
    for (let i = 0; i < 4; i += 1) viewers.push(viewer(invitation, `viewer-${i}`));
    await waitFor(() => viewers.every((v) => v.scenes > 0), { timeout: 60000, what: 'every viewer seeing the scene' });

    // A real folder dialog (no test answers are set), waited on by a task thread; it holds no
    // document operation, so the save below runs beside it.
    const before = await visibleWindows();
    await run('gdbus', ['call', '--session', '--dest', 'com.quillary.studio', '--object-path', '/com/quillary/studio',
      '--method', 'org.gtk.Actions.Activate', 'menu', "[<'mount'>]", '{}']);
    await waitFor(async () => (await visibleWindows()).some((id) => !before.includes(id)), { timeout: 30000, what: 'the folder dialog' });

    // A save and a tool call under way, then the end is asked for.
    const saved = join(work, 'Saved copy.quillary');
    const saving = tool(bridge, 'file_manage', { action: 'save', path: saved });
    const pending = tool(bridge, 'canvas_get_state', {});
    await waitFor(() => readdirSync(work).some((name) => name.startsWith('.tmp') || name === 'Saved copy.quillary'),
      { timeout: 60000, interval: 2, what: 'the save under way' });
    const asked = performance.now();
    app.kill('SIGTERM');
    const exit = await Promise.race([ended, new Promise((resolve) => setTimeout(() => resolve(null), 60000))]);
    assert.ok(exit, `the application ended by itself\n${stderr}`);
    assert.deepEqual({ code: exit.code, signal: exit.signal }, { code: 0, signal: null }, stderr);
    console.log(`quit under load: exited ${Math.round(exit.at - asked)} ms after the request, with the save under way`);
    await Promise.all([saving, pending]);

    assert.equal(existsSync(discovery), false, 'the discovery file is removed');
    assert.ok(existsSync(saved), 'the save that had started was finished');
    assert.equal(JSON.parse(readFileSync(saved, 'utf8')).json.objects.length, OBJECTS, 'the saved file is whole');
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
