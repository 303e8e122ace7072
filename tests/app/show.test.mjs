// A LAN show from the real application: started and fed through the page's channel, watched by
// a browser-like HTTP client on 127.0.0.1, ended with stop_show.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchApp, waitFor } from './lib/app.mjs';

let app;
before(async () => {
  app = await launchApp({ env: { QUILLARY_LAN_BIND: '127.0.0.1' } });
});
after(async () => app?.close());

test('a LAN show serves published packets and comments, and stop_show ends it with 403', async () => {
  const started = await app.invoke('start_show', { network: true, screen: null });
  assert.equal(started.ok, true, started.error);
  const { id, invitation } = started.value;
  const link = new URL(invitation);
  assert.equal(link.hostname, '127.0.0.1');
  assert.equal(link.hash, `#${id}`);
  const base = `${link.protocol}//${link.host}`;
  const auth = { authorization: `Bearer ${id}`, 'x-viewer-id': 'browser-1' };

  const page = await fetch(`${base}/`);
  assert.equal(page.status, 200);
  assert.match(page.headers.get('content-type'), /^text\/html/);

  const full = { revision: 1, reset: true, objects: { a: { left: 1 } }, order: ['a'], view: { zoom: 1 }, extras: {} };
  assert.deepEqual(await app.invoke('publish_audience_update', { id, update: full }), { ok: true, value: null });
  const first = await fetch(`${base}/scene?since=0`, { headers: auth });
  assert.equal(first.status, 200);
  assert.deepEqual((await first.json()).map((p) => p.revision), [1]);

  // A poll that is up to date waits; the next published delta answers it.
  const waiting = fetch(`${base}/scene?since=1&commentSeq=0`, { headers: auth });
  await new Promise((r) => setTimeout(r, 200));
  const delta = { revision: 2, reset: false, light: { a: { left: 5 } } };
  assert.deepEqual(await app.invoke('publish_audience_update', { id, update: delta }), { ok: true, value: null });
  const answered = await waiting;
  assert.equal(answered.status, 200);
  assert.deepEqual(await answered.json(), [delta]);

  const refused = await app.invoke('publish_audience_update', { id, update: { revision: 4, reset: false } });
  assert.deepEqual(refused, { ok: false, error: '画布更新版本不连续' });

  await app.record('viewer-comment');
  const posted = await fetch(`${base}/comment`, {
    method: 'POST',
    headers: { authorization: `Bearer ${id}`, 'content-type': 'application/json' },
    body: JSON.stringify({ text: '你好', author: 'Ann' }),
  });
  assert.equal(posted.status, 200);
  const [comment] = await app.waitForEvent('viewer-comment');
  assert.equal(comment.text, '你好');
  assert.equal(comment.author, 'Ann');
  assert.equal(comment.fromHost, false);

  const stats = await app.invoke('show_stats');
  assert.deepEqual(stats, { ok: true, value: { viewerCount: 1 } });

  const pending = fetch(`${base}/scene?since=2&commentSeq=1`, { headers: auth });
  await new Promise((r) => setTimeout(r, 200));
  assert.deepEqual(await app.invoke('stop_show'), { ok: true, value: null });
  assert.equal((await pending).status, 403);
  await assert.rejects(fetch(`${base}/`), 'the port is closed');
});

test('a local show opens the audience window, which asks for a full scene and receives updates', async () => {
  const { driver } = app;
  const main = await driver.getWindowHandle();
  await app.record('audience-ready');
  await app.record('audience-closed');
  const started = await app.invoke('start_show', { network: false, screen: 5 });  // no such display: a normal window
  assert.equal(started.ok, true, started.error);
  assert.equal(started.value.invitation, null);
  assert.deepEqual(await app.invoke('start_show', { network: false, screen: null }), { ok: false, error: '请先结束当前演示' });

  const handles = await waitFor(async () => {
    const all = await driver.getAllWindowHandles();
    return all.length > 1 ? all : null;
  }, { what: 'the audience window' });
  await driver.switchTo().window(handles.find((h) => h !== main));
  await waitFor(() => driver.executeScript('return document.readyState === "complete" && !!window.__quillary'));
  assert.equal(await driver.getCurrentUrl(), 'quillary://app/audience.html');
  // The page retitles the window in the interface language.
  await waitFor(async () => (await driver.getTitle()) === 'Quillary · Audience window', { what: 'the audience title' });
  assert.deepEqual(await app.invoke('stop_show'), { ok: false, error: '此窗口只支持观看' });
  await app.record('audience-update');
  assert.deepEqual(await app.invoke('audience_ready'), { ok: true, value: null });

  await driver.switchTo().window(main);
  // The page asks once as it starts, and again here.
  assert.deepEqual(await app.waitForEvent('audience-ready', 2), [started.value.id, started.value.id]);
  const packet = { revision: 1, reset: true, objects: {}, order: [], view: { zoom: 1 } };
  await app.invoke('publish_audience_update', { id: started.value.id, update: packet });
  await driver.switchTo().window(handles.find((h) => h !== main));
  assert.deepEqual(await app.waitForEvent('audience-update'), [packet]);

  await driver.switchTo().window(main);
  assert.deepEqual(await app.invoke('stop_show'), { ok: true, value: null });
  await waitFor(async () => (await driver.getAllWindowHandles()).length === 1, { what: 'the audience window to close' });
  await app.waitForEvent('audience-closed');
  assert.deepEqual(await app.invoke('show_stats'), { ok: true, value: null });
});
