/// <reference types="node" />
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { DrawingLists, RECENT_KEY, STARRED_KEY } from '../src/documents/drawing-lists';
import { relativeTime } from '../src/launcher/relative-time';
import { folderItems, homeShown, recentItems, starredItems } from '../src/launcher/sections';
import { TABLES } from '../src/i18n/tables';
import { lookup } from '../src/i18n/lookup';

/** Local storage with a byte quota, as a web view refuses a list that is too large. */
function storage(quota = Infinity) {
  const items = new Map<string, string>();
  return {
    items,
    getItem: (key: string) => items.get(key) ?? null,
    setItem(key: string, value: string) {
      const used = [...items].reduce((sum, [k, v]) => sum + (k === key ? 0 : v.length), 0);
      if (used + value.length > quota) throw new DOMException('quota exceeded', 'QuotaExceededError');
      items.set(key, value);
    },
  };
}

const clock = (start = 1_000_000) => {
  let now = start;
  return () => (now += 1000);
};

describe('recent drawings', () => {
  test('the 25th distinct drawing drops the oldest; opening one again moves it up without a duplicate', () => {
    const lists = new DrawingLists(storage(), clock());
    for (let i = 1; i <= 25; i++) lists.touch(`/d/${i}.quillary`, `${i}`, 'paper');
    const paths = lists.recent().map((entry) => entry.path);
    assert.equal(paths.length, 24);
    assert.equal(paths[0], '/d/25.quillary');
    assert.ok(!paths.includes('/d/1.quillary'), 'the oldest is gone');
    lists.touch('/d/10.quillary', '10');
    const again = lists.recent().map((entry) => entry.path);
    assert.equal(again[0], '/d/10.quillary');
    assert.equal(again.filter((p) => p === '/d/10.quillary').length, 1);
    assert.equal(again.length, 24);
  });

  test('an update without paper or thumbnail keeps the earlier ones', () => {
    const lists = new DrawingLists(storage(), clock());
    lists.touch('/d/a.quillary', 'a', 'slate', 'data:image/webp;base64,AAAA');
    lists.touch('/d/a.quillary', 'a');
    assert.deepEqual({ ...lists.recent()[0], openedAt: 0 }, { path: '/d/a.quillary', name: 'a', openedAt: 0, background: 'slate', thumb: 'data:image/webp;base64,AAAA' });
  });

  test('a list too large for storage keeps thumbnails on the first eight entries only, then on none', () => {
    const thumb = `data:image/webp;base64,${'A'.repeat(2000)}`;
    const fill = (lists: DrawingLists) => {
      for (let i = 1; i <= 20; i++) lists.touch(`/d/${i}.quillary`, `${i}`, 'paper', thumb);
    };
    const roomy = storage(9 * 2100 + 4000);
    fill(new DrawingLists(roomy, clock()));
    const kept = JSON.parse(roomy.items.get(RECENT_KEY) ?? '[]') as Array<{ path: string; thumb?: string }>;
    assert.equal(kept.length, 20);
    assert.deepEqual(kept.map((entry) => Boolean(entry.thumb)), [...Array(20)].map((_, i) => i < 8));
    assert.equal(kept[0]?.path, '/d/20.quillary');

    const tight = storage(5 * 2100);
    fill(new DrawingLists(tight, clock()));
    const bare = JSON.parse(tight.items.get(RECENT_KEY) ?? '[]') as Array<{ thumb?: string }>;
    assert.equal(bare.length, 20);
    assert.ok(bare.every((entry) => !entry.thumb));
  });

  test('unreadable storage reads as empty lists; a rename follows in recent and starred', () => {
    const store = storage();
    store.items.set(RECENT_KEY, '{not json');
    store.items.set(STARRED_KEY, '"text"');
    const lists = new DrawingLists(store, clock());
    assert.deepEqual(lists.recent(), []);
    assert.deepEqual(lists.starred(), []);
    lists.touch('/d/old.quillary', 'old', 'grid');
    lists.touch('/d/other.quillary', 'other', 'paper');
    assert.equal(lists.toggleStar('/d/old.quillary'), true);
    lists.rename('/d/old.quillary', '/d/new.quillary', 'new');
    assert.deepEqual(lists.recent().map((e) => [e.path, e.name, e.background]), [['/d/other.quillary', 'other', 'paper'], ['/d/new.quillary', 'new', 'grid']]);
    assert.deepEqual(lists.starred(), ['/d/new.quillary']);
    assert.equal(lists.toggleStar('/d/new.quillary'), false);
    assert.deepEqual(lists.starred(), []);
  });
});

describe('launcher sections', () => {
  const compare = new Intl.Collator('en').compare;
  const recent = [
    { path: '/home/u/work/Zeta.quillary', name: 'Zeta', openedAt: 300, background: 'paper' },
    { path: '/home/u/plans/alpha.quillary', name: 'alpha', openedAt: 200, background: 'grid' },
    { path: '/home/u/work/Beta.quillary', name: 'Beta', openedAt: 100, background: 'paper' },
  ];

  test('recent: filter by name or path without case, stored order or by name', () => {
    assert.deepEqual(recentItems(recent, '', 'recent', compare).map((i) => i.name), ['Zeta', 'alpha', 'Beta']);
    assert.deepEqual(recentItems(recent, '', 'name', compare).map((i) => i.name), ['alpha', 'Beta', 'Zeta']);
    assert.deepEqual(recentItems(recent, 'WORK', 'recent', compare).map((i) => i.name), ['Zeta', 'Beta']);
    assert.deepEqual(recentItems(recent, 'PLANS', 'recent', compare).map((i) => i.name), ['alpha']);
  });

  test('starred: metadata from the recent list or the file name; newest opening first', () => {
    const items = starredItems(['/x/Unknown.sketchloom', '/home/u/work/Beta.quillary', '/home/u/work/Zeta.quillary'], recent, '', 'recent', compare);
    assert.deepEqual(items.map((i) => i.name), ['Zeta', 'Beta', 'Unknown']);
    assert.ok(items.every((i) => !i.recent), 'starred items are not removable from recent');
  });

  test('folder: drawings only, by name or last opening, filtered by name', () => {
    const entries = [
      { name: 'sub', path: '/home/u/work/sub', folder: true },
      { name: 'Beta.quillary', path: '/home/u/work/Beta.quillary', folder: false },
      { name: 'c.sketchloom', path: '/home/u/work/c.sketchloom', folder: false },
      { name: 'Zeta.quillary', path: '/home/u/work/Zeta.quillary', folder: false },
    ];
    assert.deepEqual(folderItems(entries, recent, '', 'name', compare).map((i) => i.name), ['Beta', 'c', 'Zeta']);
    assert.deepEqual(folderItems(entries, recent, '', 'recent', compare).map((i) => i.name), ['Zeta', 'Beta', 'c']);
    assert.deepEqual(folderItems(entries, recent, 'ET', 'name', compare).map((i) => i.name), ['Beta', 'Zeta']);
  });

  test('the home folder shows as "~", and only as a whole path component', () => {
    assert.equal(homeShown('/home/u/work', '/home/u'), '~/work');
    assert.equal(homeShown('/home/u', '/home/u/'), '~');
    assert.equal(homeShown('/home/user2/work', '/home/u'), '/home/user2/work');
    assert.equal(homeShown('/srv/x', ''), '/srv/x');
  });
});

test('relative time: just now, minutes, hours, yesterday, then the month and day', () => {
  const t = (key: string, parameters?: Record<string, number>) => lookup(TABLES, 'en', key, parameters, false);
  const now = new Date(2026, 5, 20, 12, 0, 0).getTime();
  const minute = 60_000;
  const cases: Array<[age: number, text: string]> = [
    [0, 'Just now'],
    [59_999, 'Just now'],
    [minute, '1m ago'],
    [59 * minute + 59_000, '59m ago'],
    [60 * minute, '1h ago'],
    [23 * 60 * minute + 59 * minute, '23h ago'],
    [24 * 60 * minute, 'Yesterday'],
    [47 * 60 * minute, 'Yesterday'],
    [48 * 60 * minute, 'Jun 18'],
    [40 * 24 * 60 * minute, 'May 11'],
  ];
  for (const [age, text] of cases) assert.equal(relativeTime(now - age, now, t, 'en'), text, `${age} ms ago`);
});
