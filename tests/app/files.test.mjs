// The document store in the real application: dialogs answered by the test rig, saving with
// conflict detection, settings broadcast, and documents handed over by a second launch.
import assert from 'node:assert/strict';
import { execFile, spawn, spawnSync } from 'node:child_process';
import { once } from 'node:events';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { promisify } from 'node:util';
import { appBinary, launchApp, waitFor } from './lib/app.mjs';

const work = mkdtempSync(join(tmpdir(), 'quillary-files-'));
const answers = join(work, 'dialog-answers.txt');
const drawing = join(work, 'plan.quillary');
// What the desktop was asked to show: folders opened with their default handler, items shown by
// a file manager on the session bus.
const openedFolders = join(work, 'opened-folders.txt');
const shownItems = join(work, 'shown-items.txt');
const lines = (file) => (existsSync(file) ? readFileSync(file, 'utf8').split('\n').filter(Boolean) : []);
let app;

/** A private desktop whose default handler for folders records what it is asked to open. */
function folderHandler() {
  const configHome = join(work, 'config');
  const dataHome = join(work, 'data');
  mkdirSync(join(dataHome, 'applications'), { recursive: true });
  mkdirSync(configHome, { recursive: true });
  const recorder = join(work, 'record-folder.sh');
  writeFileSync(recorder, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${openedFolders}'\n`);
  chmodSync(recorder, 0o755);
  writeFileSync(join(dataHome, 'applications', 'quillary-test-folders.desktop'),
    `[Desktop Entry]\nType=Application\nName=Folders\nExec=${recorder} %u\nMimeType=inode/directory;\nNoDisplay=true\n`);
  writeFileSync(join(configHome, 'mimeapps.list'), '[Default Applications]\ninode/directory=quillary-test-folders.desktop\n');
  return { configHome, env: { XDG_DATA_HOME: dataHome } };
}

before(async () => {
  writeFileSync(drawing, '{"version":4}');
  writeFileSync(answers, '');
  const desktop = folderHandler();
  app = await launchApp({ configHome: desktop.configHome, env: { QUILLARY_TEST_DIALOG_ANSWERS: answers, ...desktop.env } });
});
after(async () => {
  await app?.close();
  rmSync(work, { recursive: true, force: true });
});

const answer = (...paths) => writeFileSync(answers, paths.map((p) => JSON.stringify(p)).join('\n'));

test('open through the dialog, save, and a second save with the old stamp conflicts', async () => {
  assert.deepEqual(await app.invoke('open_file', { path: drawing }), { ok: false, error: '请通过打开对话框选择文件' });

  answer(drawing);
  const opened = await app.invoke('open_file', { path: null });
  assert.equal(opened.ok, true, opened.error);
  assert.equal(opened.value.path, drawing);
  assert.equal(opened.value.text, '{"version":4}');
  assert.match(opened.value.stamp, /^[0-9a-f]{64}$/);

  const first = await app.invoke('save_file', { path: drawing, stamp: opened.value.stamp, text: 'first tab', name: 'plan' });
  assert.equal(first.ok, true, first.error);
  assert.notEqual(first.value.stamp, opened.value.stamp);
  const second = await app.invoke('save_file', { path: drawing, stamp: opened.value.stamp, text: 'second tab', name: 'plan' });
  assert.deepEqual(second, { ok: false, error: '磁盘版本已更改，请另存副本' });
  assert.equal(readFileSync(drawing, 'utf8'), 'first tab');

  const copy = join(work, 'plan copy.quillary');
  answer(copy, null);
  const savedAs = await app.invoke('save_file', { path: null, stamp: '', text: 'second tab', name: 'plan copy' });
  assert.equal(savedAs.ok, true, savedAs.error);
  assert.equal(savedAs.value.path, copy);
  assert.equal(readFileSync(copy, 'utf8'), 'second tab');
  assert.deepEqual(await app.invoke('open_file', { path: null }), { ok: true, value: null }); // cancelled

  // Revealing needs a grant. Without a file manager on the bus the folder opens with its default
  // handler; with one, the file manager is asked to show the file itself.
  assert.deepEqual(await app.invoke('reveal_file', { path: answers }), { ok: false, error: '路径未授权' });
  assert.deepEqual(await app.invoke('reveal_file', { path: copy }), { ok: true, value: null });
  await waitFor(() => lines(openedFolders).length === 1, { what: 'the folder to be opened' });
  // GIO hands a local folder to the handler as a path.
  assert.deepEqual(lines(openedFolders), [work]);

  const manager = spawn('/usr/bin/python3', [new URL('./lib/file-manager.py', import.meta.url).pathname, shownItems],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  try {
    await once(manager.stdout, 'data'); // "ready": the name is owned
    assert.deepEqual(await app.invoke('reveal_file', { path: copy }), { ok: true, value: null });
    await waitFor(() => lines(shownItems).length === 1, { what: 'the file manager to be asked' });
    assert.deepEqual(lines(shownItems), [pathToFileURL(copy).href]);
    assert.equal(lines(openedFolders).length, 1, 'no folder opened when a file manager answers');
  } finally {
    manager.kill();
  }
});

test('saved settings reach the editor page as corrected', async () => {
  await app.record('settings-changed');
  const got = await app.invoke('get_settings');
  assert.equal(got.ok, true, got.error);
  const saved = await app.invoke('save_settings', { settings: { ...got.value, maxOpenTabs: 0, language: 'EN' } });
  assert.equal(saved.ok, true, saved.error);
  assert.equal(saved.value.maxOpenTabs, 1);
  assert.equal(saved.value.language, 'auto');
  assert.deepEqual(await app.waitForEvent('settings-changed'), [saved.value]);
});

test('a second launch hands its documents to the running application', async () => {
  await app.record('document-open');
  writeFileSync(drawing, '{"version":4,"json":{"objects":[]},"background":"paper"}');
  await promisify(execFile)(appBinary, [drawing, join(work, 'dialog-answers.txt')], { timeout: 15000 });
  await app.waitForEvent('document-open');
  // The editor page drains the queue as the event arrives and opens the drawing in a tab.
  await waitFor(() => app.driver.executeScript(
    `return [...document.querySelectorAll('#tab-list .tab-label')].some((label) => label.textContent === 'plan')`),
  { what: 'the handed-over drawing in a tab' });
  assert.deepEqual(await app.invoke('document_open_queue'), { ok: true, value: [] });
});

test('drawings named on the command line open at start-up, in order, the last one in front', async () => {
  // A start of its own (WebDriver cannot pass files): its own session bus, read through X.
  const folder = mkdtempSync(join(tmpdir(), 'quillary-argv-'));
  const [first, second] = ['first', 'second'].map((name) => join(folder, `${name}.quillary`));
  for (const path of [first, second]) writeFileSync(path, '{"version":4,"json":{"objects":[]},"background":"paper"}');
  const started = spawn('dbus-run-session', ['--', appBinary, first, second], {
    stdio: 'ignore',
    detached: true,
    env: { ...process.env, XDG_CONFIG_HOME: folder, QUILLARY_SOFTWARE_RENDERING: '1', GTK_A11Y: 'none' },
  });
  const exited = once(started, 'exit');
  const titled = (title) => waitFor(() => spawnSync('xdotool', ['search', '--name', `^${title}$`]).status === 0,
    { timeout: 30000, what: `a window titled "${title}"` });
  try {
    await titled('second — Quillary');
    // Closing the front drawing (Ctrl+W) brings the one opened before it to the front.
    spawnSync('xdotool', ['search', '--onlyvisible', '--name', '^second — Quillary$', 'windowfocus', '--sync']);
    spawnSync('xdotool', ['key', '--clearmodifiers', 'ctrl+w']);
    await titled('first — Quillary');
  } finally {
    process.kill(-started.pid, 'SIGKILL');
    await exited;
    rmSync(folder, { recursive: true, force: true });
  }
});
