// The editor's promise that work survives: a crash brings the untitled drawing back from the
// recovery draft, each changed drawing's own, and Cancel in the quit dialog keeps every tab. Its own
// file: the application is single-instance per session bus, so no other instance may run meanwhile.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { launchApp, waitFor } from './lib/app.mjs';
import { assertPainted, launchEditor, openEmptyDrawing, pageState, screenshot, whenReady } from './lib/editor.mjs';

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


/** Picks the paper at `index` of the view popover's choices for the active drawing. */
const pickPaper = (app, index) => app.driver.executeScript(`
  document.querySelector('[data-action="view-menu"]').click();
  [...document.querySelectorAll('.paper-choice')][arguments[0]].click();
  document.querySelector('[data-action="view-menu"]').click();`, index);

/** The papers of the drafts stored in the data directory. */
function draftPapers(dataDir) {
  const dir = join(dataDir, 'drafts');
  if (!existsSync(dir)) return [];
  return readdirSync(dir).map((name) => JSON.parse(JSON.parse(readFileSync(join(dir, name), 'utf8')).text).background).sort();
}

test("an untitled drawing's draft survives saving another drawing; after a crash every draft comes back, an earlier version's too", async () => {
  const configHome = mkdtempSync(join(tmpdir(), 'quillary-drafts-'));
  let first;
  let second;
  try {
    first = await launchEditor('quillary-drafts-work-', { configHome });
    const { app } = first;
    if ((await pageState(app)).launcher) await app.activateMenu('new');
    await waitFor(async () => (await pageState(app)).active === 'Untitled');
    await pickPaper(app, 7);
    await waitFor(() => draftPapers(app.dataDir).length === 1, { what: "the untitled drawing's draft" });
    const [untitledPaper] = draftPapers(app.dataDir);

    // Another drawing, changed and saved automatically: its draft goes, the untitled one's stays.
    const path = await openEmptyDrawing(first, 'Plan', 'paper');
    await pickPaper(app, 2);
    await waitFor(() => JSON.parse(readFileSync(path, 'utf8')).background !== 'paper', { what: 'the saved drawing' });
    await waitFor(async () => (await pageState(app)).status === 'Saved to disk', { what: 'the save to end' });
    assert.deepEqual(draftPapers(app.dataDir), [untitledPaper]);

    // A draft an earlier version left, beside the new ones.
    writeFileSync(join(app.dataDir, 'current-draft.json'), JSON.stringify({
      name: 'Old', text: JSON.stringify({ version: 4, json: { version: '7.4.0', objects: [] }, background: 'kraft', updatedAt: 1 }),
    }));
    process.kill(await app.appPid(), 'SIGKILL');
    await app.close();

    second = await launchApp({ configHome });
    await whenReady(second);
    const state = await pageState(second);
    assert.deepEqual(state.tabs, ['Untitled', 'Old']);
    assert.equal(state.status, 'Draft recovered. You can save a copy.');
    assert.equal(existsSync(join(second.dataDir, 'current-draft.json')), false, "the earlier version's draft is now a drawing's own");
    assert.deepEqual(draftPapers(second.dataDir), ['kraft', untitledPaper].sort());
  } finally {
    await second?.close();
    if (first) await first.close();
    rmSync(configHome, { recursive: true, force: true });
  }
});
