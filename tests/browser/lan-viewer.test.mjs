// The LAN viewer page's client in headless Chromium against scripted answers on 127.0.0.1: the
// token leaves the address bar, no token means no request, failures retry and 403 ends the page.
import assert from 'node:assert/strict';
import { after, afterEach, before, test } from 'node:test';
import { openHarness } from './lib/harness.mjs';

const requests = [];
let answers = [];
const full = { revision: 1, reset: true, order: [], objects: {}, extras: {}, stroke: null, pointer: null,
  view: { zoom: 1, x: 0, y: 0, width: 800, height: 600, background: 'grid', appearance: 'light' } };

let h;
before(async () => {
  h = await openHarness('web/tests/browser/lan-viewer.ts', {
    routes: {
      '/scene': (req, res) => {
        requests.push({ url: req.url, auth: req.headers.authorization, viewer: req.headers['x-viewer-id'] });
        const answer = answers.shift() ?? { status: 204, wait: 300 };
        setTimeout(() => {
          res.writeHead(answer.status, { 'content-type': 'application/json', 'x-viewer-count': '3', 'x-comments-enabled': '1', 'x-comment-seq': '0' });
          res.end(answer.body ? JSON.stringify(answer.body) : '');
        }, answer.wait ?? 0);
      },
    },
  });
});
after(() => h?.close());
afterEach(async () => {
  requests.length = 0;
  answers = [];
  await h.page.evaluate(() => sessionStorage.clear());
  await h.page.goto(`${h.origin}/`);
  await h.page.waitForFunction(() => 'harness' in window);
});

const until = (check) => h.page.waitForFunction(check, null, { timeout: 10000 });

test('without a fragment or saved token the page says the invitation is invalid and asks nothing', async () => {
  await h.call('start', '/');
  await new Promise((r) => setTimeout(r, 500));
  assert.deepEqual(await h.call('view'), { message: '邀请无效或演示已结束', badge: null, bar: false, stage: false });
  assert.equal(requests.length, 0);
});

test('a link whose token is malformed or cannot be sent says the invitation is invalid and asks nothing', async () => {
  for (const link of ['/#%E0%A4%A', '/#%E4%B8%AD%E6%96%87', '/#two%20words', `/#${'x'.repeat(300)}`]) {
    await h.page.evaluate(() => sessionStorage.clear());
    const started = await h.call('start', link);
    assert.equal(started.token, '', link);
    await new Promise((r) => setTimeout(r, 300));
    assert.deepEqual(await h.call('view'), { message: '邀请无效或演示已结束', badge: null, bar: false, stage: false }, link);
    await h.page.goto(`${h.origin}/`);
    await h.page.waitForFunction(() => 'harness' in window);
  }
  assert.equal(requests.length, 0);
});

test('the token leaves the address bar; the first scene shows the stage, the count and the comment bar', async () => {
  answers = [{ status: 200, body: [full] }];
  const started = await h.call('start', '/#secret-token');
  assert.equal(started.token, 'secret-token');
  assert.match(started.viewerId, /^[0-9a-f]{32}$/);
  assert.equal(new URL(started.address).hash, '');
  await until(() => document.querySelector('.center-msg').hidden);
  assert.deepEqual(await h.call('view'), { message: null, badge: '3 人在线观看', bar: true, stage: true });
  assert.deepEqual(requests[0], { url: '/scene?since=0&commentSeq=0', auth: 'Bearer secret-token', viewer: started.viewerId });
  for (let i = 0; i < 50 && !requests.some((r) => r.url.startsWith('/scene?since=1&')); i += 1) await new Promise((r) => setTimeout(r, 100));
  assert.ok(requests.some((r) => r.url.startsWith('/scene?since=1&')), 'the next poll asks from revision 1');
});

test('a failed answer shows the retry message and the page reconnects; 403 ends it for good', async () => {
  answers = [{ status: 500 }, { status: 200, body: [full] }, { status: 403, wait: 200 }];
  await h.call('start', '/#t');
  await until(() => document.querySelector('.center-msg').textContent === '连接中断，正在重试…');
  await until(() => document.querySelector('.center-msg').textContent === '邀请无效或演示已结束' && !document.querySelector('.center-msg').hidden);
  const seen = requests.length;
  await new Promise((r) => setTimeout(r, 800));
  assert.equal(requests.length, seen, 'no request after 403');
  assert.deepEqual(await h.call('view'), { message: '邀请无效或演示已结束', badge: null, bar: false, stage: true });
});

test('a first answer without a full packet is a failure, and the page asks from 0 again', async () => {
  answers = [{ status: 200, body: [{ revision: 4, reset: false, light: {} }] }, { status: 200, body: [full] }];
  await h.call('start', '/#t');
  await until(() => document.querySelector('.center-msg').hidden);
  assert.deepEqual(requests.slice(0, 2).map((r) => r.url.split('&')[0]), ['/scene?since=0', '/scene?since=0']);
});
