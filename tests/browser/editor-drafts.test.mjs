// Recovery drafts in the built editor page against a scripted native side: each drawing keeps its
// own draft, saving or discarding one drawing never touches another's, and start-up brings every
// stored draft back in a tab of its own.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { disk, drawing, pause, rect, shapeLefts, tool } from './lib/drawings.mjs';
import { openEditorPage } from './lib/editor-page.mjs';

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;

/** The native draft store: each drawing's own by id, and the single draft of earlier versions. */
function draftStore({ drafts = new Map(), earlier = null } = {}) {
  const store = { drafts, earlier };
  store.commands = {
    recovery: ({ id, name, text }) => {
      // With a name, the text is the drawing's and the stored draft wraps the two.
      const stored = typeof name === 'string' && text ? JSON.stringify({ name, text }) : text;
      if (id === undefined || id === null) {
        if (typeof text !== 'string') return store.earlier;
        store.earlier = stored || null;
        return null;
      }
      assert.match(id, UUID, 'a draft id is a UUID');
      if (typeof text !== 'string') return store.drafts.get(id) ?? null;
      if (text) store.drafts.set(id, stored);
      else store.drafts.delete(id);
      return null;
    },
    recovery_drafts: () => [...store.drafts].map(([id, text]) => ({ id, text })),
  };
  /** Each stored draft as {name, lefts of its rectangles}. */
  store.contents = () =>
    [...store.drafts.values()].map((text) => {
      const draft = JSON.parse(text);
      return { name: draft.name, lefts: shapeLefts(JSON.parse(draft.text)) };
    });
  return store;
}

const draftOf = (name, objects) => JSON.stringify({ name, text: JSON.stringify(drawing(objects)) });

const waitFor = async (check, what) => {
  for (let i = 0; i < 100; i += 1) {
    if (check()) return;
    await pause(50);
  }
  assert.fail(`waited in vain for ${what}`);
};

test("an untitled drawing's draft survives saving and discarding other drawings", async () => {
  const files = disk({ '/drawings/a.quillary': drawing([rect(100)]) });
  const drafts = draftStore();
  const editor = await openEditorPage({ commands: { ...files.commands, ...drafts.commands } });
  try {
    // The untitled drawing of the start: it lives only in its draft.
    await tool(editor, 'canvas_add_elements', { elements: [{ type: 'rectangle', left: 200 }] });
    await waitFor(() => drafts.drafts.size === 1, "the untitled drawing's draft");

    await editor.emit('file-menu', 'open');
    await editor.idle();
    await tool(editor, 'canvas_add_elements', { elements: [{ type: 'rectangle', left: 300 }] });
    const reply = await tool(editor, 'file_manage', { action: 'save' });
    assert.equal(reply.ok, true, reply.error);
    assert.deepEqual(shapeLefts(files.saved.at(-1).doc), [100, 300]);
    assert.deepEqual(drafts.contents(), [{ name: 'Untitled', lefts: [200] }], 'the saved drawing left no draft; the untitled one kept its own');

    // A third drawing, changed and then closed with Don't Save: only its own draft goes.
    await editor.emit('file-menu', 'new');
    await editor.idle();
    await tool(editor, 'canvas_add_elements', { elements: [{ type: 'rectangle', left: 400 }] });
    await waitFor(() => drafts.drafts.size === 2, "the third drawing's draft");
    await editor.emit('file-menu', 'close-tab');
    await editor.page.locator('#unsaved-discard').click();
    await editor.idle();
    assert.deepEqual(drafts.contents(), [{ name: 'Untitled', lefts: [200] }]);
    assert.equal(drafts.earlier, null, 'the single draft of earlier versions is not used');
  } finally {
    await editor.close();
  }
});

test('start-up brings back every draft in its own tab, and a draft an earlier version left', async () => {
  const first = '0f8fad5b-d9cb-469f-a165-70867728950e';
  const second = '7c9e6679-7425-40de-944b-e07fc1f90ae7';
  const drafts = draftStore({
    drafts: new Map([[first, draftOf('Plan', [rect(100)])], [second, draftOf('Sketch', [rect(200), rect(250)])]]),
    earlier: draftOf('Old', [rect(300)]),
  });
  const editor = await openEditorPage({ commands: drafts.commands });
  try {
    const { page } = editor;
    assert.deepEqual(await page.locator('.tab-label').allTextContents(), ['Plan', 'Sketch', 'Old']);
    assert.equal(await page.locator('#status').textContent(), 'Draft recovered. You can save a copy.');
    assert.equal(await page.locator('#studio').getAttribute('data-doc-state'), 'notice');
    // The earlier version's draft now is the tab's own, and the single one is gone.
    assert.equal(drafts.earlier, null);
    assert.equal(drafts.drafts.size, 3);
    assert.deepEqual(drafts.contents().map((d) => d.name).sort(), ['Old', 'Plan', 'Sketch']);

    // Each tab holds its own drawing, marked changed; its draft keeps its id.
    for (const [label, expected] of [['Old', [300]], ['Sketch', [200, 250]], ['Plan', [100]]]) {
      await page.locator('.tab-label', { hasText: label }).click();
      await editor.idle();
      const state = (await tool(editor, 'canvas_get_state')).result;
      // Summaries give a shape's top left corner; the drawings' rectangles are placed by their centre.
      assert.deepEqual(state.elements.map((e) => Math.round(e.left + e.width / 2)), expected, label);
    }
    await tool(editor, 'canvas_add_elements', { elements: [{ type: 'rectangle', left: 500 }] });
    await waitFor(() => JSON.parse(JSON.parse(drafts.drafts.get(first)).text).json.objects.length === 2, "Plan's draft to follow");
    assert.equal(drafts.drafts.size, 3, 'the change went to its own draft');
  } finally {
    await editor.close();
  }
});
