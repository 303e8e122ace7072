// A public show from the editor against the test relay on 127.0.0.1: the presenter starts it from
// the show dialog, two independent viewers are admitted and decode what the presenter draws with
// the X pointer, comments go both ways, pause holds frames back, resuming sends a full scene, and
// the service dropping the connection ends the show with a message.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { after, before, test } from 'node:test';
import { startRelay } from '../support/relay/server.mjs';
import { linkSecret } from '../support/relay/viewer.mjs';
import { waitFor } from './lib/app.mjs';
import { launchEditor, openEmptyDrawing, pageState, pointerDrag, savedObjects, screenshot } from './lib/editor.mjs';

let relay, editor, app, path;
before(async () => {
  relay = await startRelay();
  editor = await launchEditor('quillary-public-', { env: { QUILLARY_RELAY_URL: `${relay.base}/` } });
  ({ app } = editor);
  path = await openEmptyDrawing(editor, 'public', 'grid');
});
after(async () => {
  await editor?.close();
  await relay?.close();
});

const script = (source, ...args) => app.driver.executeScript(source, ...args);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function openDialog() {
  await app.pressKeys('ctrl+shift+p');
  await waitFor(() => script('return document.getElementById("show-dialog").open'), { what: 'the show dialog' });
}

test('a public show: two admitted viewers decode the drawing, pause holds frames, the service dropping the socket ends the show', async () => {
  await pointerDrag(app, [-160, -60], [-20, -20]);
  await openDialog();
  await script('const s = document.getElementById("show-output"); s.value = "public"; s.dispatchEvent(new Event("change"))');
  assert.equal(await script('return document.getElementById("show-public-note").hidden && !document.getElementById("show-start").disabled'), true,
    'with a relay configured the public output can start');
  await script('document.getElementById("show-start").click()');
  const link = await waitFor(() => script('return !document.getElementById("show-invite").hidden && document.getElementById("show-link").value'),
    { what: 'the room link' });
  const room = relay.room();
  assert.match(link, new RegExp(`^${relay.base}/live/#${room.code.slice(0, 4)}-${room.code.slice(4)}\\.[A-Za-z0-9_-]{22}$`));
  assert.equal(await script('return document.getElementById("present").classList.contains("live")'), true);
  assert.equal(await script('return !document.getElementById("show-public-controls").hidden && !document.getElementById("show-comments").hidden'), true);

  const viewers = [await relay.join(room.roomId, { secret: linkSecret(link) }), await relay.join(room.roomId, { secret: linkSecret(link) })];
  await Promise.all(viewers.map((v) => v.admitted));
  await waitFor(() => script('return /\\b2\\b.*\\b80\\b/.test(document.getElementById("show-status").textContent)'), { what: 'two viewers in the status line' });
  await screenshot('show-dialog-public.png');

  // Free view and lock reach the service as the presenter ticks them.
  await script('for (const id of ["show-free-view", "show-lock-room"]) document.getElementById(id).click()');
  await waitFor(() => room.freeView && room.locked, { what: 'free view and lock at the service' });

  await script('document.getElementById("show-close").click()');
  await pointerDrag(app, [-100, 60], [140, 100]);
  await app.pressKeys('ctrl+s');
  const saved = await waitFor(() => { const o = savedObjects(path); return o.length === 2 ? o : null; }, { what: 'the saved drawing' });
  for (const viewer of viewers) {
    await waitFor(() => viewer.decoder.scene?.order.length === 2, { what: 'both strokes on a viewer' });
    const scene = viewer.decoder.resolved();
    assert.deepEqual(scene.order, saved.map((o) => o.sketchloomId));
    assert.deepEqual(saved.map((o) => scene.objects[o.sketchloomId]), saved, 'the viewer holds the presenter\'s objects');
    assert.equal(scene.background, 'grid');
    assert.deepEqual(viewer.errors, []);
  }
  assert.ok(viewers[0].decoder.updates.some((u) => !u.reset), 'edits travel as patches');
  const gzipInPage = await script('return typeof CompressionStream === "function"');
  assert.equal(viewers[0].decoder.updates.some((u) => u.gzipped), gzipInPage, 'frames are gzipped when the page can');

  // Paused: no frames reach the service; resuming sends the scene in full.
  await openDialog();
  await script('document.getElementById("show-pause").click(); document.getElementById("show-close").click()');
  await waitFor(() => room.paused, { what: 'the pause at the service' });
  assert.equal(await script('return document.getElementById("present").classList.contains("paused")'), true);
  const chunks = room.chunks;
  const held = viewers[0].decoder.revision;
  await pointerDrag(app, [-120, -120], [100, -90]);
  await sleep(1200);
  assert.equal(room.chunks, chunks, 'nothing is sent while paused');
  await openDialog();
  await script('document.getElementById("show-pause").click(); document.getElementById("show-close").click()');
  for (const viewer of viewers) await waitFor(() => viewer.decoder.scene?.order.length === 3, { what: 'the paused stroke after resuming' });
  const resumed = viewers[0].decoder.updates.find((u) => u.revision > held);
  assert.deepEqual([resumed.reset, resumed.baseRevision], [true, 0]);

  // Comments both ways: a viewer's flies over the editor and is listed; the presenter's reply reaches the viewers.
  viewers[1].comment('Nice diagram', 'Ann');
  await waitFor(() => script('return [...document.querySelectorAll(".comment-overlay .danmaku")].some((p) => p.textContent === "Ann: Nice diagram")'),
    { what: 'the comment flying in the editor' });
  await openDialog();
  assert.equal(await script('return document.getElementById("show-comment-list").textContent'), 'Ann: Nice diagram');
  await script('const f = document.getElementById("show-reply"); f.querySelector("input").value = "  Thanks!  "; f.requestSubmit(); document.getElementById("show-close").click()');
  for (const viewer of viewers) await waitFor(() => viewer.comments.some((c) => c.text === 'Thanks!' && c.fromHost), { what: 'the reply at a viewer' });

  // The page may reach the relay's origin and no other.
  const other = createServer((request, response) => response.end('{}'));
  let reached = false;
  other.on('request', () => (reached = true));
  await new Promise((r) => other.listen(0, '127.0.0.1', r));
  const blocked = await app.driver.executeAsyncScript(
    'fetch(arguments[0]).then(() => arguments[1]("fetched"), (e) => arguments[1]("refused"))', `http://127.0.0.1:${other.address().port}/`);
  other.close();
  assert.deepEqual([blocked, reached], ['refused', false]);

  relay.dropHost(room.roomId);
  await waitFor(() => script('return !document.getElementById("present").classList.contains("live")'), { what: 'the show to end' });
  const { message } = await pageState(app);
  assert.ok(['Disconnected from the presentation service', '与演示服务的连接已断开'].includes(message), message);
  // Like every show, the public one was recorded: the archive panel offers it.
  assert.equal(await script('return document.getElementById("show-dialog").open && !document.getElementById("show-archive").hidden'), true);
  assert.match(await script('return document.getElementById("show-archive-summary").textContent'), /\b2 (comments|条评论)/, 'the viewer\'s comment and the reply are in the recording');
  assert.deepEqual(await app.invoke('relay_url'), { ok: true, value: relay.base });
});

test('a stop while the room is still being opened cancels the show: it never goes live', async () => {
  relay.holdReady = true;
  // The last show left its archive panel open: close it, then open the dialog on its setup section.
  await script('if (document.getElementById("show-dialog").open) document.getElementById("show-close").click()');
  await openDialog();
  await script('const s = document.getElementById("show-output"); s.value = "public"; s.dispatchEvent(new Event("change"))');
  await script('document.getElementById("show-start").click()');
  const room = await waitFor(() => { const r = relay.room(); return r?.host ? r : null; }, { what: 'the host socket of the new room' });
  // Escape closes the dialog, then, with nothing left to dismiss, stops the show being started.
  await app.pressKeys('Escape');
  await app.pressKeys('Escape');
  await waitFor(() => room.messages.some((m) => m.type === 'end'), { what: 'the room ended by the presenter' });
  room.ready();
  await sleep(800);
  assert.equal(await script('return document.getElementById("present").classList.contains("live")'), false, 'the show did not start anyway');
  assert.equal(await script('return document.getElementById("show-invite").hidden || !document.getElementById("show-dialog").open'), true);
  relay.holdReady = false;
});
