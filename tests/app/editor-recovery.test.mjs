// The editor's promise that work survives: a crash brings the untitled drawing back from the
// recovery draft, and Cancel in the quit dialog keeps every tab. Its own file: the application
// is single-instance per session bus, so no other instance may run meanwhile.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { launchApp, waitFor } from './lib/app.mjs';
import { assertPainted, pageState, screenshot, whenReady } from './lib/editor.mjs';

test('a crash with an untitled drawing brings the draft back; Cancel in the quit dialog keeps every tab', async () => {
  const configHome = mkdtempSync(join(tmpdir(), 'quillary-crash-'));
  let first;
  let second;
  try {
    first = await launchApp({ configHome });
    await whenReady(first);
    if ((await pageState(first)).launcher) await first.activateMenu('new');
    await waitFor(async () => (await pageState(first)).active === 'Untitled');
    await first.driver.executeScript(`
      document.querySelector('[data-action="view-menu"]').click();
      [...document.querySelectorAll('.paper-choice')][7].click();`);
    await waitFor(async () => (await pageState(first)).status === 'Draft recovered', { what: 'the draft' });
    process.kill(await first.appPid(), 'SIGKILL');
    await first.close();

    second = await launchApp({ configHome });
    await whenReady(second);
    const state = await pageState(second);
    assert.equal(state.active, 'Untitled');
    assert.equal(state.docState, 'notice');
    assert.equal(state.status, 'Draft recovered. You can save a copy.');
    assert.equal(await second.driver.executeScript('return document.getElementById("paper").dataset.bg'), 'blueprint');

    await second.activateMenu('new');
    await second.driver.executeScript(`document.querySelector('[data-action="zoom-in"]').click()`);
    const tabs = (await pageState(second)).tabs;
    await second.activateMenu('quit');
    const title = await waitFor(() => second.driver.executeScript(
      'const d = document.getElementById("unsaved-dialog"); return d.open && document.getElementById("unsaved-title").textContent'));
    assert.equal(title, '2 drawings have unsaved changes');
    assertPainted(await screenshot('quit-dialog.png'), 'the window with the quit dialog');
    await second.driver.executeScript('document.getElementById("unsaved-cancel").click()');
    await waitFor(() => second.driver.executeScript('return !document.getElementById("unsaved-dialog").open'));
    assert.deepEqual((await pageState(second)).tabs, tabs);
    assert.equal((await second.invoke('get_settings')).ok, true, 'the window is still there');
  } finally {
    await second?.close();
    if (first) await first.close();
    rmSync(configHome, { recursive: true, force: true });
  }
});

