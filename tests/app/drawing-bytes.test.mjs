// Drawings cross between the editor page and the native side as bytes through the page's own
// scheme: an open hands the file out once under a token, a save or a recovery draft sends its text as
// a request body.
// Only the main window's page reaches either, and the size limit holds for bodies as for messages.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launchApp, waitFor } from './lib/app.mjs';

const work = mkdtempSync(join(tmpdir(), 'quillary-bytes-'));
const answers = join(work, 'dialog-answers.txt');
const large = join(work, 'large.quillary');
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');
let app;

/** About 10 MB of drawing with text outside ASCII, the shape the editor writes. */
function largeDrawing() {
  const objects = [];
  for (let i = 0; objects.length < 20000; i += 1)
    objects.push({ type: 'Textbox', sketchloomId: `id-${i}`, left: i % 997, top: i % 991, text: `草稿 ${i} — ✓ 🖊️ "quoted" \\ back` ,
      path: 'M 10 20 Q 30 40 50 60 '.repeat(20) });
  return JSON.stringify({ version: 4, json: { objects }, background: 'paper', title: '草稿' });
}

before(async () => {
  writeFileSync(large, largeDrawing());
  writeFileSync(answers, '');
  app = await launchApp({ env: { QUILLARY_TEST_DIALOG_ANSWERS: answers } });
});
after(async () => {
  await app?.close();
  rmSync(work, { recursive: true, force: true });
});

const answer = (...paths) => writeFileSync(answers, paths.map((p) => JSON.stringify(p)).join('\n'));

/** Runs an async function body in the current window's page and answers what it returns. */
function inPage(body, ...args) {
  return app.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     (async (...args) => { ${body} })(...Array.from(arguments).slice(0, -1)).then(done, (error) => done({ thrown: String(error) }));`,
    ...args,
  );
}

// The page's own digest of a text as UTF-8, to compare with the file's without moving megabytes through WebDriver.
const PAGE_SHA = `const sha = async (text) => [...new Uint8Array(await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text)))]
  .map((b) => b.toString(16).padStart(2, '0')).join('');`;
/** The open command as the page's channel sends it, without the shell bridge's collection of the bytes. */
const RAW_OPEN = `const rawOpen = async (path) => JSON.parse(await window.webkit.messageHandlers.quillary.postMessage(
  JSON.stringify({ command: 'open_file', args: { path } })));`;

test('a large drawing opens and saves through the page as the same bytes, never inside a message', async () => {
  const original = readFileSync(large);
  answer(large);
  const raw = await inPage(`${PAGE_SHA} ${RAW_OPEN}
    const reply = await rawOpen(null);
    const first = await fetch('/.handout/' + reply.value.token);
    const text = await first.text();
    const again = await fetch('/.handout/' + reply.value.token);
    return { reply, status: first.status, type: first.headers.get('content-type'), sha: await sha(text), length: text.length, again: again.status };`);
  assert.equal(raw.thrown, undefined, raw.thrown);
  assert.deepEqual(Object.keys(raw.reply.value).sort(), ['path', 'stamp', 'token'], 'the reply carries no text');
  assert.equal(raw.reply.value.stamp, sha256(original));
  assert.equal(raw.status, 200);
  assert.equal(raw.sha, sha256(original), 'the bytes handed out are the file');
  assert.equal(raw.again, 404, 'a token collects once');

  // Through the page's channel, as the editor and the tool calls open and save.
  const edited = original.toString('utf8').replace('"title":"草稿"', '"title":"定稿 ✓"');
  const copy = join(work, 'copy', 'large copy.quillary');
  const saved = await inPage(`${PAGE_SHA}
    const [path, copy] = args;
    const opened = await window.__quillary.invoke('open_file', { path });
    const edited = opened.text.replace('"title":"草稿"', '"title":"定稿 ✓"');
    const toPath = await window.__quillary.invoke('save_file_to_path', { path: copy, text: opened.text });
    const saved = await window.__quillary.invoke('save_file', { path, stamp: opened.stamp, text: edited, name: 'large' });
    const stale = await window.__quillary.invoke('save_file', { path, stamp: opened.stamp, text: opened.text, name: 'large' })
      .then(() => 'saved', (error) => error);
    return { opened: { stamp: opened.stamp, sha: await sha(opened.text) }, toPath, saved, stale };`, large, copy);
  assert.equal(saved.thrown, undefined, saved.thrown);
  assert.equal(saved.opened.sha, sha256(original));
  assert.deepEqual(saved.toPath, { path: copy, stamp: sha256(original) });
  assert.ok(readFileSync(copy).equals(original), 'the copy is the file byte for byte');
  assert.equal(readFileSync(large, 'utf8'), edited);
  assert.deepEqual(saved.saved, { path: large, stamp: sha256(Buffer.from(edited)) });
  assert.equal(saved.stale, '磁盘版本已更改，请另存副本');
  assert.equal(readFileSync(large, 'utf8'), edited, 'the refused save wrote nothing');
});

test('only the main window page reaches the drawing endpoints', async () => {
  const { driver } = app;
  const target = join(work, 'forged.quillary');
  const token = await inPage(`${RAW_OPEN} return (await rawOpen(args[0])).value.token;`, large);
  assert.match(token, /^[0-9a-f-]{36}$/);
  const forged = await inPage(`
    const guessed = await fetch('/.handout/00000000-0000-4000-8000-000000000000');
    const path = await fetch('/.handout/' + encodeURIComponent(args[0]));
    return [guessed.status, path.status];`, large);
  assert.deepEqual(forged, [404, 404], 'neither a guessed token nor a path reads a file');

  const main = await driver.getWindowHandle();
  assert.deepEqual(await app.invoke('open_settings'), { ok: true, value: null });
  const handle = await waitFor(async () => (await driver.getAllWindowHandles()).find((h) => h !== main), { what: 'the settings window' });
  await driver.switchTo().window(handle);
  let fromSettings;
  try {
    await waitFor(() => driver.executeScript('return document.readyState === "complete"'), { what: 'the settings page' });
    fromSettings = await inPage(`
      const [token, target] = args;
      const read = await fetch('/.handout/' + token);
      const save = await fetch('/.command/save_file_to_path', { method: 'POST', body: 'forged',
        headers: { 'X-Quillary-Args': encodeURIComponent(JSON.stringify({ path: target })) } });
      return { read: read.status, readBody: await read.text(), save: await save.json() };`, token, target);
  } finally {
    await driver.switchTo().window(main);
  }
  assert.equal(fromSettings.read, 404);
  assert.doesNotMatch(fromSettings.readBody, /草稿/);
  assert.deepEqual(fromSettings.save, { error: '此窗口只支持观看' });
  assert.equal(existsSync(target), false);
});

test('a body over the size limit is refused with the size message and nothing is written', async () => {
  const target = join(work, 'limit.quillary');
  writeFileSync(target, 'kept');
  const limit = 26214400;
  const results = await inPage(`
    const [target, limit] = args;
    const refused = await window.__quillary.invoke('save_file_to_path', { path: target, text: 'x'.repeat(limit + 1) })
      .then(() => 'saved', (error) => error);
    const raw = await fetch('/.command/save_file', { method: 'POST', body: 'x'.repeat(limit + 4096),
      headers: { 'X-Quillary-Args': encodeURIComponent(JSON.stringify({ path: target, stamp: '', name: 'limit' })) } });
    const exact = await window.__quillary.invoke('save_file_to_path', { path: args[0] + '.json', text: 'y'.repeat(limit) });
    return { refused, raw: await raw.json(), exact };`, target, limit);
  assert.equal(results.thrown, undefined, results.thrown);
  assert.equal(results.refused, '画稿超出 25 MB 上限');
  assert.deepEqual(results.raw, { error: '画稿超出 25 MB 上限' });
  assert.equal(readFileSync(target, 'utf8'), 'kept');
  assert.equal(statSync(`${target}.json`).size, limit, 'a body of exactly the limit is saved');
});

test('a recovery draft crosses as the drawing itself and is stored wrapped with its name, never inside a message', async () => {
  const id = '0f8fad5b-d9cb-469f-a165-70867728950e';
  const text = readFileSync(large, 'utf8');
  answer(large);
  const result = await inPage(`
    const [id] = args;
    // Every message the page sends through the channel, by size, while the draft is written.
    const channel = window.webkit.messageHandlers.quillary;
    const send = channel.postMessage;
    const sizes = [];
    channel.postMessage = function (message) {
      sizes.push(message.length);
      return send.call(this, message);
    };
    // Bodies leave through the bridge's worker: the page's own thread sends none of them.
    const pageFetch = window.fetch;
    const fromPage = [];
    window.fetch = function (url, ...rest) {
      fromPage.push(String(url));
      return pageFetch.call(this, url, ...rest);
    };
    try {
      const { text } = await window.__quillary.invoke('open_file', {});
      await window.__quillary.invoke('recovery', { id, name: '草稿 "B"', text });
      const listed = await window.__quillary.invoke('recovery_drafts');
      return { sizes, fromPage, listed: listed.map((draft) => ({ id: draft.id, length: draft.text.length })) };
    } finally {
      channel.postMessage = send;
      window.fetch = pageFetch;
    }`, id);
  assert.equal(result.thrown, undefined, result.thrown);
  assert.ok(result.sizes.length >= 1, 'the spy saw the channel');
  assert.ok(Math.max(...result.sizes) < 65536, `no message carries the drawing: ${result.sizes}`);
  assert.deepEqual(result.fromPage.filter((url) => url.includes('/.command/')), [], 'the worker sent the body');
  const stored = readFileSync(join(app.dataDir, 'drafts', `${id}.json`), 'utf8');
  assert.ok(stored.startsWith('{"name":"草稿 \\"B\\"","text":"'), stored.slice(0, 40));
  assert.deepEqual(JSON.parse(stored), { name: '草稿 "B"', text });
  assert.deepEqual(result.listed, [{ id, length: stored.length }]);

  const removed = await inPage(`await window.__quillary.invoke('recovery', { id: args[0], text: '' });
    return (await window.__quillary.invoke('recovery_drafts')).length;`, id);
  assert.equal(removed, 0);
});
