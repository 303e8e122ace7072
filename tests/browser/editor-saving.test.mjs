// Saving in the built editor page against a scripted disk: the recovery draft protects unsaved work
// but never decides whether the drawing itself is saved.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { disk, drawing, rect, shapeLefts, tool } from './lib/drawings.mjs';
import { openEditorPage } from './lib/editor-page.mjs';

test('a recovery draft that cannot be written or removed neither stops a save nor turns it into a failure', async () => {
  const store = disk({ '/drawings/a.quillary': drawing([rect(100)]) });
  const editor = await openEditorPage({
    commands: {
      ...store.commands,
      recovery: ({ text }) => {
        if (typeof text === 'string') throw 'No space left on device';
        return null;
      },
    },
  });
  try {
    await editor.emit('file-menu', 'open');
    await editor.idle();
    await tool(editor, 'canvas_add_elements', { elements: [{ type: 'rectangle', left: 300 }] });
    const reply = await tool(editor, 'file_manage', { action: 'save' });
    assert.deepEqual([reply.ok, reply.result?.path], [true, '/drawings/a.quillary'], reply.error);
    assert.deepEqual(shapeLefts(store.saved.at(-1).doc), [100, 300], 'the file holds the drawing');
    assert.equal(await editor.page.locator('#status-badge').isVisible(), false, 'no failure badge');
  } finally {
    await editor.close();
  }
});

test('renaming a drawing whose save failed keeps the failure shown', async () => {
  const store = disk({ '/drawings/a.quillary': drawing([rect(100)]) });
  const editor = await openEditorPage({
    commands: {
      ...store.commands,
      save_file: () => {
        throw 'Permission denied';
      },
      rename_drawing: ({ newName }) => `/drawings/${newName}.quillary`,
    },
  });
  try {
    const { page } = editor;
    await editor.emit('file-menu', 'open');
    await editor.idle();
    await tool(editor, 'canvas_add_elements', { elements: [{ type: 'rectangle', left: 300 }] });
    const badge = page.locator('#status-badge');
    await badge.waitFor({ state: 'visible' }); // the automatic save failed
    const shown = await badge.textContent();
    await page.locator('#filename').dblclick();
    await page.locator('#filename-input').fill('b');
    await page.keyboard.press('Enter');
    await editor.idle();
    await page.waitForFunction(() => document.title.startsWith('b'));
    assert.equal(await badge.isVisible(), true, 'the failure is still shown');
    assert.equal(await badge.textContent(), shown);
  } finally {
    await editor.close();
  }
});

test('a changed drawing that can no longer be loaded is still asked about and closed', async () => {
  const PIXEL = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';
  const image = { type: 'Image', version: '7.4.0', src: PIXEL, left: 400, top: 300, width: 1, height: 1, sketchloomKind: 'image' };
  const store = disk({ '/drawings/a.quillary': drawing([rect(100), image]) });
  const editor = await openEditorPage({
    commands: {
      ...store.commands,
      save_file: () => {
        throw 'Permission denied';
      },
    },
  });
  try {
    const { page } = editor;
    await editor.emit('file-menu', 'open');
    await editor.idle();
    await tool(editor, 'canvas_add_elements', { elements: [{ type: 'rectangle', left: 300 }] }); // a stays changed: its saves fail
    await editor.emit('file-menu', 'new');
    await editor.idle();
    // From now on no image loads: a's snapshot cannot be put back on the canvas.
    await page.evaluate(() => {
      const src = Object.getOwnPropertyDescriptor(HTMLImageElement.prototype, 'src');
      Object.defineProperty(HTMLImageElement.prototype, 'src', { ...src, set() { src.set.call(this, 'data:image/png;base64,broken'); } });
    });
    await editor.emit('file-menu', 'close-others');
    await page.locator('#unsaved-discard').click({ timeout: 10_000 }); // asked, though it cannot be shown
    await editor.idle();
    assert.deepEqual(await page.locator('.tab-label').allTextContents(), ['Untitled'], 'only the new drawing is left');
  } finally {
    await editor.close();
  }
});

test('a draft found at start-up comes back as a changed untitled tab and is announced once, after it is shown', async () => {
  // Each event records what the page showed when it was sent.
  const atStart = `window.__recoveries = [];
    window.addEventListener('sketchloom:recovery', (event) => window.__recoveries.push({
      detail: event.detail,
      tab: document.querySelector('#tab-list [role="tab"][aria-selected="true"]')?.textContent ?? null,
      status: document.getElementById('status')?.textContent ?? null,
    }));`;
  const cases = [
    { name: 'a stored draft', draft: JSON.stringify({ name: 'Sketch of Monday', text: JSON.stringify(drawing([rect(100)])) }), announced: 1 },
    { name: 'no draft', draft: null, announced: 0 },
    { name: 'a draft that is not a drawing', draft: '{"name":"x","text":"not json"}', announced: 0 },
  ];
  for (const { name, draft, announced } of cases) {
    const editor = await openEditorPage({ commands: { recovery: ({ text }) => (text === undefined ? draft : null) }, atStart });
    try {
      await editor.idle();
      const events = await editor.page.evaluate(() => window.__recoveries);
      assert.equal(events.length, announced, name);
      if (!announced) continue;
      assert.equal(events[0].detail, null, 'the event carries nothing');
      assert.match(events[0].tab, /Sketch of Monday/, 'the recovered tab is shown when the event is sent');
      assert.match(events[0].status ?? '', /Draft recovered/, 'and its status');
    } finally {
      await editor.close();
    }
  }
});
