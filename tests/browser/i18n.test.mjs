// Localisation on a real page in headless Chromium: language attributes and translated markup.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openHarness } from './lib/harness.mjs';

let h;
before(async () => {
  h = await openHarness('web/tests/browser/i18n.ts');
});
after(() => h?.close());

test('English on Linux: texts, shortcut suffixes in the non-Mac spelling and keyboard chips', async () => {
  const r = await h.call('apply', 'en');
  assert.deepEqual([r.language, r.lang, r.dir, r.nonMac], ['en', 'en', 'ltr', true]);
  assert.equal(r.button, 'New Tab (Ctrl+T)');
  assert.equal(r.title, 'New Tab (Ctrl+T)');
  assert.deepEqual([r.placeholder, r.ariaLabel, r.label, r.unknown], ['Search drawings and commands', 'Search', 'Follow system', 'no.such.key']);
  assert.deepEqual(r.chips, [['Shift+', true], ['Ctrl+', true], ['S', false]]);
  assert.equal(r.emptyKbd, 0);
  assert.equal(r.objects, 'Objects: 1,234');
});

test('Arabic turns the page right to left; Chinese gets the zh-CN locale', async () => {
  const arabic = await h.call('apply', 'ar');
  assert.deepEqual([arabic.lang, arabic.dir, arabic.changes], ['ar', 'rtl', [['ar', true]]]);
  assert.equal(arabic.button, 'علامة تبويب جديدة (Ctrl+T)');
  const again = await h.call('apply', 'ar');
  assert.deepEqual(again.changes, [['ar', false]]);
  const chinese = await h.call('apply', 'zh');
  assert.deepEqual([chinese.lang, chinese.dir, chinese.button], ['zh-CN', 'ltr', '新建标签页 (Ctrl+T)']);
  const german = await h.call('apply', 'de');
  assert.equal(german.objects, 'Objekte: 1.234');
});

test('a language set before its table is fetched shows English, then itself once the table lands', async () => {
  const r = await h.call('applyUnfetched', 'ja');
  assert.deepEqual(r.texts, ['New Tab (Ctrl+T)', '新規タブ (Ctrl+T)']);
  assert.equal(r.now, '新規タブ');
});

test('"auto" follows the browser languages', async () => {
  const r = await h.call('apply', 'auto');
  const primary = r.preferred.map((tag) => tag.split(/[-_]/)[0].toLowerCase());
  const expected = primary.find((code) => ['zh', 'en', 'ru', 'ja', 'fr', 'de', 'ko', 'it', 'es', 'ar'].includes(code)) ?? 'en';
  assert.equal(r.language, expected);
});
