// Start-up in the real application: the launcher shown first (before the canvas engine is loaded)
// speaks the stored language and works once the rest of the editor has taken the page over.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { appBinary, waitFor } from './lib/app.mjs';
import { elementBox, launchEditor, pagePointer, pageState } from './lib/editor.mjs';

test('a start in French shows the launcher in French, and its buttons work once the editor is ready', async () => {
  const configHome = mkdtempSync(join(tmpdir(), 'quillary-start-'));
  mkdirSync(join(configHome, 'com.quillary.studio'));
  writeFileSync(join(configHome, 'com.quillary.studio', 'settings.json'), JSON.stringify({
    launchMode: 'launcher', appearance: 'light', language: 'fr', defaultBackground: 'paper', showRulers: false,
    defaultStrokeWidth: 5, autoSave: true, launcherView: 'cards', maxOpenTabs: 20,
  }));
  const editor = await launchEditor('quillary-start-', { configHome });
  const { app } = editor;
  try {
    const shown = () => app.driver.executeScript(`return {
      title: document.title,
      heading: document.querySelector('#launcher .launcher-heading').textContent,
      tabs: [...document.querySelectorAll('#tab-list .tab-label')].map((label) => label.textContent),
    }`);
    await waitFor(async () => (await shown()).tabs.length, { what: 'the launcher tab' });
    assert.deepEqual(await shown(), { title: 'Accueil — Quillary', heading: 'Récents', tabs: ['Accueil'] });
    const button = await waitFor(() => elementBox(app, '[data-launch="launcher-new-canvas"]'), { what: 'the new drawing button' });
    await (await pagePointer(app)).click([button.x, button.y]);
    await waitFor(async () => ((s) => s.canvasTabs === 1 && !s.launcher)(await pageState(app)), { what: 'a new drawing' });
  } finally {
    await editor.close();
    rmSync(configHome, { recursive: true, force: true });
  }
});

test('a tool call sent the moment the bridge is up waits for the page and is carried out', async () => {
  const work = mkdtempSync(join(tmpdir(), 'quillary-early-call-'));
  const drawing = join(work, 'Early.quillary');
  writeFileSync(drawing, JSON.stringify({ version: 4, json: { objects: [] }, background: 'grid', updatedAt: 1 }));
  const discovery = join(work, 'com.quillary.studio', 'mcp-bridge.json');
  const app = spawn(appBinary, [drawing], { env: { ...process.env, XDG_CONFIG_HOME: work, GTK_A11Y: 'none' }, stdio: 'ignore' });
  const ended = new Promise((resolve) => app.once('exit', resolve));
  try {
    await waitFor(() => existsSync(discovery), { timeout: 60000, interval: 5, what: 'the discovery file' });
    const { port, token } = JSON.parse(readFileSync(discovery, 'utf8'));
    const call = (name, args) => fetch(`http://127.0.0.1:${port}/rpc`, {
      method: 'POST',
      headers: { authorization: `Bearer ${token}`, 'content-type': 'application/json' },
      body: JSON.stringify({ method: 'tools/call', params: { name, arguments: args } }),
    }).then((response) => response.json());
    const added = await call('canvas_add_elements', { elements: [{ type: 'rectangle', x: 10, y: 10, width: 80, height: 40 }] });
    assert.equal(added.result.isError, false, added.result.content[0].text);
    const state = JSON.parse((await call('canvas_get_state', {})).result.content[0].text);
    assert.equal(state.count, 1);
  } finally {
    app.kill('SIGKILL');
    await ended;
    rmSync(work, { recursive: true, force: true });
  }
});
