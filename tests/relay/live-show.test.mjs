// A public show end to end on 127.0.0.1: the page's relay client hosts a room on the real
// quillary-relay, and Chromium viewers open the room link, the page the relay serves. They
// decrypt and draw what the host streams, follow pause and free view, exchange comments, and say
// in their own language when the show has ended or the link is incomplete.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser } from '../browser/lib/chromium.mjs';
import { openHarness } from '../browser/lib/harness.mjs';
import { startRelayProcess } from '../support/relay/process.mjs';

let relay, host, browser;
before(async () => {
  relay = await startRelayProcess();
  host = await openHarness('web/tests/browser/relay-host.ts');
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await host?.close();
  await relay?.stop();
});

async function viewer(link, locale = 'en-US') {
  const context = await browser.newContext({ locale, viewport: { width: 800, height: 600 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error));
  await page.goto(link);
  return { page, errors, close: () => context.close() };
}

/** The colour drawn at a point of the viewer's object canvas. */
const pixel = (page, x, y) => page.evaluate(([px, py]) => {
  const canvas = document.getElementById('audience-scene');
  return [...canvas.getContext('2d').getImageData(px, py, 1, 1).data];
}, [x, y]);
const red = ([r, g, b, a]) => r > 200 && g < 60 && b < 60 && a > 200;
const status = (page) => page.evaluate(() => document.getElementById('status').hidden ? '' : document.getElementById('status').textContent);

test('viewers open the link, decrypt and draw the show, and follow it until it ends', async () => {
  const state = await host.call('start', relay.base);
  assert.match(state.invitation, new RegExp(`^${relay.base}/live/#[a-z2-9]{4}-[a-z2-9]{4}\\.[A-Za-z0-9_-]{22}$`));
  await host.call('place', 1, 100, 100);
  const ann = await viewer(state.invitation);
  const bea = await viewer(state.invitation, 'de-DE');
  for (const { page } of [ann, bea]) {
    await page.waitForFunction(() => !document.getElementById('audience-stage').hidden, null, { timeout: 20_000 });
    await page.waitForFunction(() => {
      const c = document.getElementById('audience-scene').getContext('2d').getImageData(125, 125, 1, 1).data;
      return c[0] > 200 && c[1] < 60;
    }, null, { timeout: 10_000 });
    assert.equal(new URL(page.url()).hash, '', 'the link\'s secret leaves the address bar');
  }
  await host.page.waitForFunction(() => window.harness.state().viewers === 2);

  // A move on the host's side appears moved at the viewers.
  await host.call('place', 1, 300, 100);
  for (const { page } of [ann, bea]) {
    await page.waitForFunction(() => document.getElementById('audience-scene').getContext('2d').getImageData(325, 125, 1, 1).data[0] > 200, null,
      { timeout: 10_000 });
    assert.equal(red(await pixel(page, 125, 125)), false, 'nothing left at the old place');
  }

  // Paused: the viewers say so and see no change; resuming brings the change.
  await host.call('setPaused', true);
  await ann.page.waitForFunction(() => !document.getElementById('paused').hidden);
  assert.equal(await ann.page.textContent('#paused'), 'The presenter has paused the show.');
  await host.call('place', 2, 100, 300);
  await new Promise((r) => setTimeout(r, 800));
  assert.equal(red(await pixel(ann.page, 125, 325)), false, 'nothing new while paused');
  await host.call('setPaused', false);
  await ann.page.waitForFunction(() => document.getElementById('audience-scene').getContext('2d').getImageData(125, 325, 1, 1).data[0] > 200, null,
    { timeout: 10_000 });
  assert.equal(await ann.page.isHidden('#paused'), true);

  // Free view: allowed, the viewer's wheel zooms its own view; taken back, the presenter's view returns.
  await host.call('setFreeView', true);
  await ann.page.waitForFunction(() => document.body.classList.contains('free-view'));
  await ann.page.mouse.move(400, 300);
  await ann.page.mouse.wheel(0, -600);
  // Zoomed in about the middle, the square leaves its place.
  await ann.page.waitForFunction(() => document.getElementById('audience-scene').getContext('2d').getImageData(325, 125, 1, 1).data[0] < 200);
  await host.call('setFreeView', false);
  await ann.page.waitForFunction(() => !document.body.classList.contains('free-view'));
  await ann.page.waitForFunction(() => document.getElementById('audience-scene').getContext('2d').getImageData(325, 125, 1, 1).data[0] > 200);

  // Comments both ways.
  await ann.page.fill('#comment-name', 'Ann');
  await ann.page.fill('#comment-text', 'Nice drawing');
  await ann.page.click('#comment-send');
  await host.page.waitForFunction(() => window.harness.seen().comments.some((c) => c.text === 'Nice drawing' && c.author === 'Ann' && !c.fromHost));
  await host.call('comment', 'Thank you');
  await bea.page.waitForFunction(() => [...document.querySelectorAll('#danmaku-stage .danmaku.host')].some((p) => p.textContent.includes('Thank you')));

  // The end, in each viewer's language.
  await host.call('stop');
  await ann.page.waitForFunction(() => document.body.dataset.status === 'ended');
  assert.equal(await status(ann.page), 'The show has ended.');
  await bea.page.waitForFunction(() => document.body.dataset.status === 'ended');
  assert.equal(await status(bea.page), 'Die Präsentation ist beendet.');
  for (const v of [ann, bea]) {
    assert.deepEqual(v.errors, []);
    assert.equal(await v.page.evaluate(() => document.body.dataset.refused ?? '0'), '0', 'no frame was refused');
    await v.close();
  }
});

test('a link without its secret, or to a show that does not exist, says so', async () => {
  const cases = [
    [`${relay.base}/live/#abcd-efgh`, 'invalidLink', 'This link is incomplete. Ask the presenter for the full link.'],
    [`${relay.base}/live/#abcd-efgh.${'A'.repeat(22)}`, 'noRoom', 'This show does not exist or has ended.'],
  ];
  for (const [link, key, text] of cases) {
    const v = await viewer(link);
    await v.page.waitForFunction((k) => document.body.dataset.status === k, key, { timeout: 10_000 });
    assert.equal(await status(v.page), text);
    await v.close();
  }
});
