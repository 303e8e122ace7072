// End to end against the relay itself: an operator who sees every request and message, joins the
// room in a viewer's name, tampers with frames, forges them and stands in for the host's key
// learns nothing of the show, and every frame it touched is refused by the viewer page.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { WebSocket } from 'ws';
import { launchBrowser } from '../browser/lib/chromium.mjs';
import { openHarness } from '../browser/lib/harness.mjs';
import { startHostileRelay } from '../support/relay/hostile.mjs';
import { startRelayProcess } from '../support/relay/process.mjs';

let relay, hostile, host, browser;
before(async () => {
  relay = await startRelayProcess();
  hostile = await startHostileRelay(relay.base);
  host = await openHarness('web/tests/browser/relay-host.ts');
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await host?.close();
  await hostile?.close();
  await relay?.stop();
});

const red = ([x, y]) => {
  const c = document.getElementById('audience-scene').getContext('2d').getImageData(x, y, 1, 1).data;
  return c[0] > 200 && c[1] < 60;
};
const refused = (page) => page.evaluate(() => Number(document.body.dataset.refused ?? 0));

test('the operator learns nothing, cannot admit itself, and every frame it tampers with or forges is refused', async () => {
  const { invitation } = await host.call('start', hostile.base);
  const secret = invitation.split('.').at(-1);
  await host.call('place', 1, 100, 100);
  const context = await browser.newContext({ locale: 'en-US', viewport: { width: 800, height: 600 } });
  const viewer = await context.newPage();
  await viewer.goto(invitation);
  await viewer.waitForFunction(red, [125, 125], { timeout: 20_000 });

  // Joining in a viewer's name: the operator knows the code and the host's key, not the link's secret.
  const code = /#([a-z2-9]{4}-[a-z2-9]{4})\./.exec(invitation)[1];
  const own = new WebSocket(`${relay.base.replace('http', 'ws')}/api/presentation/watch?code=${code}`);
  const texts = [];
  own.on('message', (data) => texts.push(JSON.parse(data.toString())));
  const closed = new Promise((resolve) => own.once('close', resolve));
  await new Promise((resolve) => own.once('open', resolve));
  for (let i = 0; i < 100 && !texts.length; i += 1) await new Promise((r) => setTimeout(r, 20));
  own.send(JSON.stringify({ type: 'join', publicKey: 'B'.repeat(87), proof: 'C'.repeat(43) }));
  assert.equal(await closed, 4001, 'the host refuses a request without a valid proof');
  assert.equal(texts.some((m) => m.type === 'welcome'), false, 'no key box for the operator');

  // What passed through the operator's hands: never the secret, never the drawing in the clear.
  const everything = [...hostile.seen.requests, ...hostile.seen.texts].join('\n');
  assert.equal(everything.includes(secret), false, 'the link\'s secret never reached the service');
  assert.equal(everything.includes('#ff0000') || everything.includes('00000000-0000-4000-8000-000000000001'), false);

  // Tampered frames: the move never shows; each altered frame is refused.
  hostile.mode.tamper = true;
  await host.call('place', 1, 300, 100);
  await viewer.waitForFunction(() => Number(document.body.dataset.refused ?? 0) > 0, null, { timeout: 10_000 });
  await new Promise((r) => setTimeout(r, 600));
  assert.equal(await viewer.evaluate(red, [325, 125]), false, 'the altered move is not drawn');
  assert.equal(await viewer.evaluate(red, [125, 125]), true, 'the last good picture stays');

  // A frame of the operator's own making is refused too.
  const before = await refused(viewer);
  hostile.forgeFrame(100_000);
  await viewer.waitForFunction((n) => Number(document.body.dataset.refused) > n, before);

  // Once the operator stops, the show goes on from a full scene.
  hostile.mode.tamper = false;
  await host.call('place', 1, 500, 100);
  await viewer.waitForFunction(red, [525, 125], { timeout: 15_000 });

  // Standing in for the host's key: the viewer finds the answer was not made with the link and leaves.
  hostile.mode.swapHostKey = true;
  const second = await context.newPage();
  await second.goto(invitation);
  await second.waitForFunction(() => document.body.dataset.status === 'unverified', null, { timeout: 15_000 });
  assert.equal(await second.textContent('#status'), 'The presenter could not be verified; the show was not opened.');
  assert.equal(await second.evaluate(() => document.getElementById('audience-stage').hidden), true, 'nothing was drawn');
  await context.close();
  await host.call('stop');
});
