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
