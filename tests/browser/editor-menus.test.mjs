// The built editor page in Chromium: what its menus offer and what they are called.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { SETTINGS, openEditorPage } from './lib/editor-page.mjs';

const entry = (path, name) => ({ path, name, openedAt: Date.now() - 60_000, background: 'paper' });

test('"Remove from recent" belongs to the Recent view; the sort toggle reads "Recent"', async () => {
  const editor = await openEditorPage({ commands: { get_settings: () => ({ ...SETTINGS, launchMode: 'launcher' }) } });
  try {
    const { page } = editor;
    await page.evaluate((recent) => {
      localStorage.setItem('recent-drawings', JSON.stringify(recent));
      localStorage.setItem('starred-drawings', JSON.stringify(recent.map((e) => e.path)));
    }, [entry('/drawings/plan.quillary', 'plan'), entry('/drawings/notes.quillary', 'notes')]);
    const menuFor = async (section) => {
      await page.locator(`#launcher [data-section="${section}"]`).click();
      await page.locator('#launcher .launcher-doc[data-path="/drawings/plan.quillary"]').click({ button: 'right' });
      const menu = await page.locator('#launcher-menu button').allTextContents();
      const removeButtons = await page.locator('#launcher .launcher-doc [data-item-remove]').count();
      await page.keyboard.press('Escape');
      await page.mouse.click(5, 700);
      return { menu, removeButtons };
    };
    const recent = await menuFor('recent');
    assert.ok(recent.menu.includes('Remove from recent'), recent.menu.join(' | '));
    assert.equal(recent.removeButtons, 2);
    const starred = await menuFor('starred');
    assert.ok(!starred.menu.includes('Remove from recent'), `starred view offers: ${starred.menu.join(' | ')}`);
    assert.equal(starred.removeButtons, 0);
    assert.equal(await page.textContent('#launcher [data-sort="recent"]'), 'Recent');
  } finally {
    await editor.close();
  }
});

test('the canvas menu fits the canvas content; the file menu opens the local version history', async () => {
  const editor = await openEditorPage();
  try {
    const { page } = editor;
    await page.mouse.click(600, 450, { button: 'right' });
    const items = await page.locator('#context-menu button').allTextContents();
    assert.ok(items.some((label) => label.startsWith('Fit canvas content')), items.join(' | '));
    await page.keyboard.press('Escape');
    assert.equal(await page.textContent('#file-menu [data-action="history"]'), 'Local version history');
  } finally {
    await editor.close();
  }
});

const until = async (check, what) => {
  for (let i = 0; i < 100; i += 1) {
    if (await check()) return;
    await new Promise((done) => setTimeout(done, 50));
  }
  assert.fail(`timed out waiting for ${what}`);
};
const message = (page) => page.evaluate(() => {
  const line = document.getElementById('message');
  return line.hidden ? '' : line.textContent;
});

test('a name that would leave its folder is refused; a refused sample says why', async () => {
  const editor = await openEditorPage({ commands: { get_settings: () => ({ ...SETTINGS, maxOpenTabs: 1 }) } });
  try {
    const { page } = editor;
    for (const name of ['../escape', 'notes/today', 'a\\b']) {
      await page.dblclick('#filename');
      await page.fill('#filename-input', name);
      await page.press('#filename-input', 'Enter');
      await until(async () => (await message(page)) !== '', 'a message');
      assert.equal(await message(page), 'Invalid file name: it cannot contain “/”, “\\” or “..”');
      assert.equal(await page.textContent('#filename'), 'Untitled');
      await page.evaluate(() => (document.getElementById('message').hidden = true));
    }
    await editor.emit('file-menu', 'example');
    await until(async () => (await message(page)) !== '', 'a message');
    const said = await message(page);
    assert.notEqual(said, 'Could not open the sample drawing');
    assert.match(said, /1/, `the tab limit is named: ${said}`);
  } finally {
    await editor.close();
  }
});

test('Escape leaves the mind-map tool; menu accelerators wait for quick search and input methods', async () => {
  const editor = await openEditorPage();
  try {
    const { page } = editor;
    await page.evaluate(() => window.addEventListener('sketchloom:tool', (event) => (window.lastTool = event.detail)));
    const tool = () => page.evaluate(() => window.lastTool ?? null);
    const tabs = () => page.locator('#tab-list [role="tab"]').count();
    await editor.emit('file-menu', 'mindmap');
    await until(async () => (await tool()) === 'mindmap', 'the mind-map tool');
    await page.mouse.move(600, 450);
    await page.keyboard.press('Escape');
    await until(async () => (await tool()) === 'select', 'the select tool');

    const before = await tabs();
    await page.keyboard.press('Control+k');
    await page.waitForFunction(() => document.getElementById('search-dialog').open);
    await editor.emit('file-menu', 'new');
    await new Promise((done) => setTimeout(done, 300));
    assert.equal(await tabs(), before, 'no tab opened over quick search');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.getElementById('search-dialog').open);

    await page.evaluate(() => document.getElementById('filename-input').dispatchEvent(new CompositionEvent('compositionstart', { bubbles: true })));
    await editor.emit('file-menu', 'new');
    await new Promise((done) => setTimeout(done, 300));
    assert.equal(await tabs(), before, 'no tab opened during a composition');
    await page.evaluate(() => document.getElementById('filename-input').dispatchEvent(new CompositionEvent('compositionend', { bubbles: true })));
    await editor.emit('file-menu', 'new');
    await until(async () => (await tabs()) === before + 1, 'a new tab');
  } finally {
    await editor.close();
  }
});

test('the show and folder actions run from the menu', async () => {
  const editor = await openEditorPage({ commands: { start_show: () => ({ id: 'show-1', invitation: null }), displays: () => [] } });
  try {
    const { page } = editor;
    const ran = (command) => editor.calls.filter((c) => c.command === command);
    await editor.emit('file-menu', 'show');
    await page.waitForFunction(() => document.getElementById('show-dialog').open);
    await editor.emit('file-menu', 'dismiss');
    await page.waitForFunction(() => !document.getElementById('show-dialog').open);
    await editor.emit('file-menu', 'start');
    await until(async () => ran('start_show').length === 1, 'start_show');
    await editor.emit('file-menu', 'pause');
    await page.waitForFunction(() => document.getElementById('show-pause').dataset.i18n === 'present.resume');
    await editor.emit('file-menu', 'stop');
    await until(async () => ran('stop_show').length === 1, 'stop_show');

    await editor.emit('file-menu', 'mount');
    await until(async () => ran('workspace').some((c) => c.args.action === 'mount'), 'a folder asked for');
    await editor.emit('file-menu', 'tree-refresh');
    await until(async () => (await message(page)) === 'Folders refreshed', 'the refresh notice');
  } finally {
    await editor.close();
  }
});

for (const language of ['en', 'ar'])
test(`the dock and the file menu keep each text on one line and inside their edges and the window (${language})`, async () => {
  const editor = await openEditorPage({ commands: { get_settings: () => ({ ...SETTINGS, language }) } });
  try {
    const { page } = editor;
    await page.evaluate(() => (document.getElementById('file-menu').open = true));
    const fit = await page.evaluate(() => {
      const dock = document.getElementById('dock');
      const oneLine = (node) => node.getClientRects().length === 1 && node.getBoundingClientRect().height < 30;
      const texts = [...dock.querySelectorAll('.style-summary'), ...document.querySelectorAll('#file-menu [role="menuitem"] > span')]
        .filter((node) => node.offsetParent !== null);
      const outside = (node) => {
        const box = node.getBoundingClientRect();
        return box.left < 0 || box.right > innerWidth;
      };
      return {
        dir: document.documentElement.dir || 'ltr',
        wrapped: texts.filter((node) => !oneLine(node)).map((node) => node.textContent),
        clipped: dock.scrollWidth > dock.clientWidth,
        outside: [...document.querySelectorAll('#file-menu [role="menuitem"]')].filter(outside).map((node) => node.textContent),
        // Shortcuts read left to right in every language: "Ctrl+," keeps its comma last.
        reversed: [...document.querySelectorAll('#file-menu kbd')].filter((kbd) => {
          const keys = kbd.querySelectorAll('.kbd-key');
          return keys.length > 1 && keys[0].getBoundingClientRect().left > keys[keys.length - 1].getBoundingClientRect().left;
        }).map((kbd) => kbd.textContent),
        summary: [...dock.querySelectorAll('.style-summary')].map((node) => node.textContent),
      };
    });
    assert.equal(fit.dir, language === 'ar' ? 'rtl' : 'ltr');
    assert.deepEqual(fit.wrapped, [], `summaries ${fit.summary.join(' | ')}`);
    assert.equal(fit.clipped, false);
    assert.deepEqual(fit.outside, []);
    assert.deepEqual(fit.reversed, []);
  } finally {
    await editor.close();
  }
});

test('the Actions button keeps its name but shows no tooltip over its open menu', async () => {
  const editor = await openEditorPage();
  try {
    const { page } = editor;
    const button = page.locator('#file-menu > summary');
    const state = () => button.evaluate((b) => ({ title: b.getAttribute('title'), label: b.getAttribute('aria-label'), open: b.parentElement.open }));
    assert.deepEqual(await state(), { title: 'Actions', label: 'Actions', open: false });
    await button.hover();
    await page.mouse.down();
    await page.mouse.up();
    await page.waitForFunction(() => document.getElementById('file-menu').open);
    assert.deepEqual(await state(), { title: null, label: 'Actions', open: true });
    await button.click();
    await page.waitForFunction(() => !document.getElementById('file-menu').open);
    assert.deepEqual(await state(), { title: 'Actions', label: 'Actions', open: false });
  } finally {
    await editor.close();
  }
});

test('the inspector header shows an icon before the title of what it styles', async () => {
  const editor = await openEditorPage();
  try {
    const { page } = editor;
    await page.locator('.style-trigger').click();
    await page.waitForFunction(() => !document.getElementById('inspector').hidden);
    const head = await page.evaluate(() => {
      const icon = document.querySelector('.inspector-head > svg')?.getBoundingClientRect();
      const title = document.getElementById('inspector-title');
      return { icon: icon && { width: icon.width, right: icon.right }, title: title.textContent, left: title.getBoundingClientRect().left };
    });
    assert.ok(head.icon && head.icon.width > 0, 'an icon is drawn');
    assert.ok(head.icon.right <= head.left, 'it stands before the title');
    assert.match(head.title, /^Pen/);
  } finally {
    await editor.close();
  }
});

test('a new language reaches the texts the inspector wrote when it was built', async () => {
  const editor = await openEditorPage();
  try {
    const { page } = editor;
    await page.locator('[data-action="inspector"]').click();
    const texts = () => page.evaluate(() => ({
      brush: document.querySelector('#inspector [data-heading="brush"]').textContent,
      kinds: [...document.querySelectorAll('#inspector [data-brush]')].map((node) => node.textContent),
    }));
    const english = await texts();
    assert.equal(english.brush, 'Brush');
    await editor.emit('settings-changed', { ...SETTINGS, language: 'de' });
    await page.waitForFunction(() => document.documentElement.lang === 'de');
    const german = await texts();
    assert.equal(german.brush, 'Pinsel');
    assert.ok(german.kinds.includes('Aquarell'), german.kinds.join(' | '));
    assert.equal(await page.locator('#inspector [data-brush]').count(), english.kinds.length, 'built once, not twice');
  } finally {
    await editor.close();
  }
});

for (const [language, edge] of [['en', 'left'], ['ar', 'right']])
test(`the sidebar opens at the ${edge} edge in ${language} and its handle widens it outwards`, async () => {
  const editor = await openEditorPage({ commands: { get_settings: () => ({ ...SETTINGS, language }) } });
  try {
    const { page } = editor;
    await page.evaluate(() => localStorage.setItem('studio-sidebar-width', '260'));
    await page.locator('#sidebar-trigger').click();
    await page.waitForFunction(() => {
      const box = document.getElementById('library').getBoundingClientRect();
      return getComputedStyle(document.getElementById('library')).visibility === 'visible' && (box.left === 0 || Math.round(box.right) === innerWidth);
    });
    const box = () => page.evaluate(() => {
      const { left, right, width } = document.getElementById('library').getBoundingClientRect();
      return { left: Math.round(left), right: Math.round(right), width: Math.round(width), inner: innerWidth };
    });
    const before = await box();
    assert.equal(edge === 'left' ? before.left : before.inner - before.right, 0, JSON.stringify(before));
    const handle = await page.locator('.library-resize').boundingBox();
    const x = handle.x + handle.width / 2;
    const y = handle.y + handle.height / 2;
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(edge === 'left' ? x + 40 : x - 40, y, { steps: 4 });
    await page.mouse.up();
    const after = await box();
    assert.ok(Math.abs(after.width - (before.width + 40)) <= 4, `${before.width} → ${after.width}`);
    assert.equal(edge === 'left' ? after.left : after.inner - after.right, 0);
  } finally {
    await editor.close();
  }
});
