// The desktop entry's New Drawing action, run as a desktop runs it (its Exec line): it starts
// Quillary showing a new drawing, and hands a running Quillary a new drawing.
// Its own file: the application is single-instance per session bus.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { test } from 'node:test';
import { appBinary, launchApp, waitFor } from './lib/app.mjs';
import { pageState, whenReady } from './lib/editor.mjs';

const entry = readFileSync(resolve(import.meta.dirname, '../../packaging/com.quillary.studio.desktop'), 'utf8');

/** The arguments of the action's Exec line, after the program. */
function actionArguments(action) {
  const section = entry.split(/^\[/m).find((part) => part.startsWith(`Desktop Action ${action}]`));
  assert.ok(section, `the entry declares the action ${action}`);
  assert.match(entry, new RegExp(`^Actions=(.*;)?${action};`, 'm'), 'and lists it');
  const [program, ...args] = section.match(/^Exec=(.*)$/m)[1].split(' ');
  assert.equal(program, 'sketchloom-desktop');
  return args;
}

test('New Drawing from the desktop starts Quillary on a new drawing, and gives a running Quillary one more', async () => {
  const args = actionArguments('new-drawing');
  const configHome = mkdtempSync(join(tmpdir(), 'quillary-desktop-action-'));
  mkdirSync(join(configHome, 'com.quillary.studio'));
  // The launcher would be the first view without the action.
  writeFileSync(join(configHome, 'com.quillary.studio', 'settings.json'), JSON.stringify({
    launchMode: 'launcher', appearance: 'light', language: 'en', defaultBackground: 'paper', showRulers: false,
    defaultStrokeWidth: 5, autoSave: true, launcherView: 'cards', maxOpenTabs: 20,
  }));
  let app;
  try {
    app = await launchApp({ configHome, args });
    await whenReady(app);
    const first = await waitFor(async () => ((s) => (s.canvasTabs === 1 && !s.busy ? s : null))(await pageState(app)), { what: 'the new drawing' });
    // The launcher is up before the action arrives: the drawing opens beside it and is shown.
    assert.deepEqual([first.active, first.launcher], ['Untitled', false], 'a new drawing is shown');

    // A second launch hands the action to the running instance and ends.
    const second = spawn(appBinary, args, { env: { ...process.env, XDG_CONFIG_HOME: configHome, GTK_A11Y: 'none' }, stdio: 'ignore' });
    const status = await new Promise((done) => second.once('exit', (code) => done(code)));
    assert.equal(status, 0, 'the second launch ends at once, without error');
    const after = await waitFor(async () => ((s) => (s.canvasTabs === 2 && !s.busy ? s : null))(await pageState(app)), { what: 'a second new drawing' });
    assert.deepEqual([after.active, after.launcher], ['Untitled', false]);
    assert.equal(after.tabs.at(-1), 'Untitled', 'the new drawing is the last tab and the active one');
  } finally {
    await app?.close();
    rmSync(configHome, { recursive: true, force: true });
  }
});
