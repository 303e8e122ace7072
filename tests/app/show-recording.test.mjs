// A show's recording, end to end: the presenter draws with the X pointer during a local show and
// answers comments; after the show the dialog's archive panel writes a replay page through the save
// dialog and downloads the minutes. The replay opens from its file in Chromium with the network
// blocked, and shows the pictures and the comments.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, test } from 'node:test';
import { launchChromium } from '../browser/lib/chromium.mjs';
import { buildDir, waitFor } from './lib/app.mjs';
import { answerDialogs, launchEditor, openThroughDialog, pointerDrag, screenshot } from './lib/editor.mjs';

const note = { type: 'IText', originX: 'left', originY: 'top', left: 40, top: 40, text: 'Quarterly plan', fontSize: 28, fill: '#1f2328',
  fontFamily: 'DejaVu Sans', strokeWidth: 0 };

let editor, app, browser;
const configHome = mkdtempSync(join(tmpdir(), 'quillary-recording-config-'));
const downloads = join(configHome, 'downloads');
const profile = mkdtempSync(join(tmpdir(), 'quillary-replay-browser-'));
before(async () => {
  writeFileSync(join(configHome, 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
  editor = await launchEditor('quillary-recording-', { configHome });
  ({ app } = editor);
  const path = join(editor.work, 'Plan.quillary');
  writeFileSync(path, JSON.stringify({ version: 4, json: { version: '7.4.0', objects: [note] }, background: 'grid', updatedAt: 1 }));
  await openThroughDialog(app, editor.answers, path);
});
after(async () => {
  await browser?.close();
  await editor?.close();
  rmSync(configHome, { recursive: true, force: true });
  rmSync(profile, { recursive: true, force: true });
});

const run = promisify(execFile);
const script = (source, ...args) => app.driver.executeScript(source, ...args);
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const dialogOpen = () => script('return document.getElementById("show-dialog").open');

async function openDialog() {
  await app.pressKeys('ctrl+shift+p');
  await waitFor(dialogOpen, { what: 'the show dialog' });
}

async function recordShow() {
  await openDialog();
  await waitFor(() => script('return document.getElementById("show-output").options.length > 0'), { what: 'the outputs' });
  await script('const s = document.getElementById("show-output"); s.value = "local"; s.dispatchEvent(new Event("change")); document.getElementById("show-start").click()');
  await waitFor(() => script('return document.getElementById("present").classList.contains("live")'), { what: 'the show' });
  // The presenter puts the audience window aside, off the canvas, as onto a second screen.
  const audience = await waitFor(async () => (await run('xdotool', ['search', '--onlyvisible', '--name', '^Quillary · 观众窗口$'])).stdout.trim(),
    { what: 'the audience window' });
  await run('xdotool', ['windowmove', '--sync', audience.split('\n')[0], '1350', '850']);
  await pause(500);
  await pointerDrag(app, [-200, -60], [150, 20]);
  await pause(500);
  assert.deepEqual(await app.invoke('post_host_comment', { text: 'Welcome </script><b>all</b>', danmaku: true }), { ok: true, value: null });
  await pointerDrag(app, [-150, 90], [180, 130]);
  await pause(500);
  assert.deepEqual(await app.invoke('post_host_comment', { text: 'Questions at the end', danmaku: false }), { ok: true, value: null });
  await pointerDrag(app, [-100, -150], [100, -120]);
  await pause(500);
  await openDialog();
  await script('document.getElementById("show-stop").click()');
}

const archive = () => script(`
  const shown = (id) => !document.getElementById(id).hidden;
  return { open: document.getElementById('show-dialog').open, archive: shown('show-archive'), setup: shown('show-setup'),
    summary: document.getElementById('show-archive-summary').textContent };`);

/** Writes a replay page through the save dialog, with or without the comments. */
async function exportReplay(name, includeComments) {
  const target = join(editor.work, name);
  answerDialogs(editor.answers, target);
  await script('const box = document.getElementById("show-include-comments"); box.checked = arguments[0]; document.getElementById("show-export-replay").click()',
    includeComments);
  await waitFor(() => existsSync(target), { what: name });
  return target;
}

test('a local show is recorded; the replay page plays its pictures and comments from a file with no network; the minutes list the comments', async () => {
  await recordShow();
  const state = await waitFor(async () => {
    const s = await archive();
    return s.archive ? s : null;
  }, { what: 'the archive panel' });
  assert.equal(state.open, true, 'the dialog opens on the archive');
  assert.equal(state.setup, false);
  await screenshot('show-archive.png');
  const [, duration, frames] = /^\D*(\d\d:\d\d) · (\d+) \D+ · 2 \D+$/.exec(state.summary) ?? [];
  assert.ok(duration && Number(frames) >= 2, `summary: ${state.summary}`);

  const withComments = await exportReplay('with-comments.html', true);
  const withoutComments = await exportReplay('without-comments.html', false);
  assert.ok(!readFileSync(withoutComments, 'utf8').includes('Questions at the end'));

  await script('document.getElementById("show-include-comments").checked = true; document.getElementById("show-export-minutes").click()');
  // WebKit creates the download's file before it writes it: wait for the whole text.
  const minutes = await waitFor(() => {
    const notes = existsSync(downloads) ? readdirSync(downloads).find((n) => /^quillary-notes-\d{12}\.md$/.test(n)) : null;
    const text = notes ? readFileSync(join(downloads, notes), 'utf8') : '';
    return text.includes('## 观众评论与弹幕记录') ? text : null;
  }, { what: 'the minutes' });
  assert.match(minutes, /^# Quillary · .+ — 演示纪要\n/);
  assert.match(minutes, /\n- \*\*演示模式\*\*：local\n/);
  assert.match(minutes, /\n## 画布内容摘要\n\n- Quarterly plan\n/);
  // Comment texts are shown as written: their markup is escaped, never taken as Markdown or HTML.
  assert.match(minutes, /\n## 观众评论与弹幕记录\n\n- `\[\d\d:\d\d\]` \*\*主持人\*\* · 主持人：Welcome \\<\/script\\>\\<b\\>all\\<\/b\\>\n- `\[\d\d:\d\d\]` \*\*主持人\*\* · 主持人：Questions at the end\n/);

  // The close button leaves the archive: the next opening shows the setup again.
  await script('document.getElementById("show-close").click()');
  assert.equal(await dialogOpen(), false);
  await openDialog();
  assert.deepEqual((({ archive: a, setup }) => ({ a, setup }))(await archive()), { a: false, setup: true });
  await script('document.getElementById("show-close").click()');

  browser = await launchChromium(profile, { offline: true });
  await browser.route((url) => url.protocol !== 'file:', (route) => route.abort());
  const page = browser.pages()[0] ?? (await browser.newPage());
  await page.setViewportSize({ width: 1100, height: 700 });
  const requests = [];
  const problems = [];
  page.on('request', (request) => requests.push(request.url()));
  page.on('console', (message) => message.type() === 'error' && problems.push(message.text()));
  await page.goto(pathToFileURL(withComments).href);

  assert.match(await page.title(), /^Quillary · .+ · 演示回放$/);
  await page.waitForFunction(() => document.getElementById('frame').complete && document.getElementById('frame').naturalWidth > 0);
  const first = await page.evaluate(() => ({
    src: document.getElementById('frame').src.slice(0, 23),
    size: [document.getElementById('frame').naturalWidth, document.getElementById('frame').naturalHeight],
    entries: [...document.querySelectorAll('#comments li')].map((li) => li.textContent),
    heading: document.querySelector('aside h2').textContent,
    footer: document.querySelector('footer').textContent,
  }));
  assert.equal(first.src, 'data:image/jpeg;base64,');
  assert.ok(first.size[0] > 100 && first.size[0] <= 1280 && first.size[1] <= 720, `picture ${first.size}`);
  assert.equal(first.heading, '观众互动 (2)');
  assert.match(first.entries[0], /^\d\d:\d\d · 主持人Welcome <\/script><b>all<\/b>$/);
  assert.match(first.entries[1], /^\d\d:\d\d · 主持人Questions at the end$/);
  assert.match(first.footer, new RegExp(`^播放00:00 / ${duration}1x弹幕: 开$`));

  // The seek slider moves through the pictures: the last one differs from the first.
  const pictureAt = (where) => page.evaluate((where) => {
    const seek = document.getElementById('seek');
    seek.value = where === 'end' ? seek.max : '0';
    seek.dispatchEvent(new Event('input'));
    return document.getElementById('frame').src;
  }, where);
  assert.notEqual(await pictureAt('end'), await pictureAt('start'));

  // Played at double speed, the flying comment crosses the stage; the quiet one stays in the list.
  await page.click('#speed');
  assert.equal(await page.textContent('#speed'), '1.5x');
  await page.click('#speed');
  await page.click('#play');
  assert.equal(await page.textContent('#play'), '暂停');
  await page.waitForFunction(() => [...document.querySelectorAll('#flying .pill.host')].some((p) => p.textContent === '主持人: Welcome </script><b>all</b>'),
    null, { timeout: 20000 });
  await page.screenshot({ path: join(buildDir, 'artifacts', 'replay-page.png') });
  await page.waitForFunction(() => document.getElementById('play').textContent === '重播', null, { timeout: 30000 });
  assert.equal(await page.locator('#flying .pill', { hasText: 'Questions at the end' }).count(), 0);
  assert.equal(await page.evaluate(() => document.querySelector('#comments li.current')?.textContent.endsWith('Questions at the end')), true);

  // Switching the flying comments off clears them; clicking a listed comment jumps to its time.
  await page.click('#danmaku');
  assert.equal(await page.textContent('#danmaku'), '弹幕: 关');
  assert.equal(await page.locator('#flying .pill').count(), 0);
  await page.click('#comments li:first-child button');
  assert.equal(await page.evaluate(() => document.querySelector('#comments li.current') === document.querySelector('#comments li:first-child')), true);

  assert.deepEqual(requests.filter((url) => !url.startsWith('file:') && !url.startsWith('data:')), [], 'nothing is fetched');
  assert.deepEqual(problems, [], 'no errors and nothing refused by the page policy');

  await page.goto(pathToFileURL(withoutComments).href);
  assert.deepEqual(await page.evaluate(() => [!!document.querySelector('aside'), !!document.getElementById('danmaku'), document.getElementById('frame').naturalWidth > 0]),
    [false, false, true]);
});
