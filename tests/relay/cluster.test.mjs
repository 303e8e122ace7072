// Three relay nodes sharing rooms through a nats-server the test starts (JetStream, its store in a
// temporary folder, all on 127.0.0.1). The host is on node 1; a Chromium viewer watches through
// node 2, another through a TCP balancer that prefers node 3, and a protocol-level viewer is on
// node 3 too. Node 3 is killed mid-show: its viewers come back through node 2 and receive a full
// scene, and the room lets go of the viewers it lost. When the node the host is on stops, the
// show ends for everyone.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { WebSocket } from 'ws';
import { launchBrowser } from '../browser/lib/chromium.mjs';
import { openHarness } from '../browser/lib/harness.mjs';
import { startBalancer } from '../support/relay/balancer.mjs';
import { startNatsServer } from '../support/relay/nats.mjs';
import { startRelayProcess } from '../support/relay/process.mjs';
import { linkSecret, ViewerDecoder } from '../support/relay/viewer.mjs';

let nats, nodes, balancer, host, browser;
before(async () => {
  nats = await startNatsServer();
  nodes = [];
  for (let i = 0; i < 3; i += 1) nodes.push(await startRelayProcess(['--nats', nats.url]));
  const address = (node) => ({ host: '127.0.0.1', port: Number(new URL(node.base).port) });
  balancer = await startBalancer(() => [address(nodes[2]), address(nodes[1])]);
  host = await openHarness('web/tests/browser/relay-host.ts');
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await host?.close();
  await balancer?.close();
  for (const node of nodes ?? []) await node.stop();
  await nats?.stop();
});

const until = async (what, check, ms = 20_000) => {
  const end = Date.now() + ms;
  while (!(await check())) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
};

/** A viewer on the wire: joins with the link's secret, decrypts and applies every frame. */
async function wireViewer(base, invitation) {
  const code = /#([a-z2-9]{4}-[a-z2-9]{4})\./.exec(invitation)[1];
  const decoder = await ViewerDecoder.create(linkSecret(invitation));
  const ws = new WebSocket(`${base.replace('http', 'ws')}/api/presentation/watch?code=${code}`);
  const viewer = { decoder, ws, admitted: false, closed: null, errors: [], texts: [] };
  let work = Promise.resolve();
  ws.on('message', (data, binary) => {
    work = work.then(async () => {
      if (binary) return void (await decoder.receive(data));
      const message = JSON.parse(data.toString());
      viewer.texts.push(message);
      if (message.type === 'room') {
        decoder.room = message;
        ws.send(JSON.stringify(await decoder.joinRequest()));
      } else if (message.type === 'welcome') {
        await decoder.admit(message);
        viewer.admitted = true;
      }
    }).catch((error) => viewer.errors.push(error));
  });
  ws.once('close', (code) => (viewer.closed = code));
  await until('the wire viewer to be admitted', () => viewer.admitted || viewer.closed !== null);
  assert.equal(viewer.closed, null, 'admitted, not closed');
  return viewer;
}

const ID = (n) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;
/** Where the wire viewer's scene has square `n` (its left edge), if anywhere. */
const leftOf = (viewer, n) => viewer.decoder.scene?.objects?.[ID(n)]?.left;

const squareAt = (page, x, y) => page.waitForFunction(([px, py]) => {
  const c = document.getElementById('audience-scene').getContext('2d').getImageData(px, py, 1, 1).data;
  return c[0] > 200 && c[1] < 60;
}, [x, y], { timeout: 20_000 });

test('a show hosted on one node is watched through the others, and survives losing one', async () => {
  const { invitation } = await host.call('start', nodes[0].base);
  await host.call('place', 1, 100, 100);
  const fragment = invitation.slice(invitation.indexOf('/live/'));
  const context = await browser.newContext({ locale: 'en-US', viewport: { width: 800, height: 600 } });
  const [ann, bea] = [await context.newPage(), await context.newPage()];
  let beaSockets = 0;
  bea.on('websocket', () => (beaSockets += 1));
  await ann.goto(nodes[1].base + fragment);
  await bea.goto(balancer.base + fragment);
  const cat = await wireViewer(nodes[2].base, invitation);
  for (const page of [ann, bea]) await squareAt(page, 125, 125);
  await until('three viewers counted', async () => (await host.call('state')).viewers === 3);

  // Someone with the room id and without the owner token, on the home node: refused, and the
  // show goes on.
  const impostor = new WebSocket(`${nodes[0].base.replace('http', 'ws')}/api/presentation/connect?room=${cat.decoder.room.roomId}`);
  await new Promise((resolve) => impostor.once('open', resolve));
  const refused = new Promise((resolve) => impostor.once('close', resolve));
  impostor.send(JSON.stringify({ type: 'host', token: 'not-the-token', protocol: 2 }));
  assert.equal(await refused, 4003);

  // What the home refuses reaches a viewer on another node as it would on the home itself.
  cat.ws.send(JSON.stringify({ type: 'nonsense' }));
  await until('the refusal from the home', () => cat.texts.some((m) => m.type === 'error' && m.message === 'Unknown message type'));

  // A move on node 1 reaches every node.
  await host.call('place', 1, 300, 100);
  for (const page of [ann, bea]) await squareAt(page, 325, 125);
  await until('the move at the wire viewer', () => leftOf(cat, 1) === 300);

  // Node 3 dies with two of the viewers on it.
  await nodes[2].stop('SIGKILL');
  await until('the wire viewer to see its node go', () => cat.closed !== null);

  // The page comes back through the balancer, which now reaches node 2 only; the wire viewer
  // joins node 2 itself. Both start from a full scene: the square where it is now.
  const again = await wireViewer(nodes[1].base, invitation);
  await until('a full scene at the returning wire viewer', () => again.decoder.updates.length > 0);
  assert.equal(again.decoder.updates[0].reset, true, 'the first frame after joining again is a full scene');
  assert.equal(leftOf(again, 1), 300);
  await until('the page to connect again', () => beaSockets >= 2);
  await squareAt(bea, 325, 125);

  // And the show goes on for everyone; the room forgot the viewers node 3 took with it.
  await host.call('place', 2, 100, 300);
  for (const page of [ann, bea]) await squareAt(page, 125, 325);
  await until('the new square at the wire viewer', () => leftOf(again, 2) === 100);
  await until('three viewers counted again', async () => (await host.call('state')).viewers === 3);

  for (const viewer of [cat, again]) assert.deepEqual(viewer.errors, []);
  for (const page of [ann, bea]) assert.equal(await page.evaluate(() => document.body.dataset.refused ?? '0'), '0', 'no frame was refused');

  // The end reaches the viewers on the other nodes.
  await host.call('stop');
  for (const page of [ann, bea]) await page.waitForFunction(() => document.body.dataset.status === 'ended', null, { timeout: 10_000 });
  await until('the wire viewer to hear the end', () => again.closed !== null);
  assert.equal(again.closed, 4000);
  await context.close();
});

test('when the node the host is on stops, the show ends for the viewers on the other nodes', async () => {
  const { invitation } = await host.call('start', nodes[1].base);
  await host.call('place', 1, 100, 100);
  const viewer = await wireViewer(nodes[0].base, invitation);
  await until('a frame at the viewer', () => viewer.decoder.updates.length > 0);
  await nodes[1].stop('SIGKILL');
  await until('the end at the viewer', () => viewer.closed !== null);
  assert.equal(viewer.closed, 4000, 'told that the show has ended, not left waiting');
  assert.deepEqual(viewer.errors, []);
});
