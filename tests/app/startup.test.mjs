// Start-up in the real application: the launcher shown first (before the canvas engine is loaded)
// speaks the stored language and works once the rest of the editor has taken the page over.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { waitFor } from './lib/app.mjs';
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
