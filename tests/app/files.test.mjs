// The document store in the real application: dialogs answered by the test rig, saving with
// conflict detection, settings broadcast, and documents handed over by a second launch.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { promisify } from 'node:util';
import { appBinary, launchApp } from './lib/app.mjs';

const work = mkdtempSync(join(tmpdir(), 'quillary-files-'));
const answers = join(work, 'dialog-answers.txt');
const drawing = join(work, 'plan.quillary');
let app;

before(async () => {
  writeFileSync(drawing, '{"version":4}');
  writeFileSync(answers, '');
  app = await launchApp({ env: { QUILLARY_TEST_DIALOG_ANSWERS: answers } });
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

  // Revealing needs a grant; without a file manager on the bus it falls back quietly.
  assert.deepEqual(await app.invoke('reveal_file', { path: copy }), { ok: true, value: null });
  assert.deepEqual(await app.invoke('reveal_file', { path: answers }), { ok: false, error: '路径未授权' });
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
  await promisify(execFile)(appBinary, [drawing, join(work, 'dialog-answers.txt')], { timeout: 15000 });
  await app.waitForEvent('document-open');
  assert.deepEqual(await app.invoke('document_open_queue'), { ok: true, value: [drawing] });
  assert.deepEqual(await app.invoke('document_open_queue'), { ok: true, value: [] });
});
