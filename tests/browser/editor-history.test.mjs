// Undo and redo in the built editor page against a scripted native side: redo survives what changes
// nothing, and every step lands in the drawing it was taken in.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { openEditorPage } from './lib/editor-page.mjs';

const rect = (left, top = 100) => ({ type: 'Rect', version: '7.4.0', left, top, width: 60, height: 40, fill: '#88aa44', sketchloomKind: 'shape' });
const drawing = (objects) => ({ version: 4, json: { version: '7.4.0', objects }, background: 'paper', updatedAt: 1 });
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

/** A scripted disk: files to open by path, and every save recorded with the document it wrote. */
function disk(files = {}) {
  const saved = [];
  let copies = 0;
  return {
    saved,
    commands: {
      // The system dialog (no path) picks the first file.
      open_file: ({ path }) => {
        const chosen = path ?? Object.keys(files)[0];
        return { path: chosen, text: JSON.stringify(files[chosen]), stamp: `${chosen}-stamp` };
      },
      save_file: ({ path, text }) => {
        const target = path ?? `/drawings/copy-${++copies}.quillary`;
        saved.push({ path: target, doc: JSON.parse(text) });
        return { path: target, stamp: `stamp-${saved.length}` };
      },
    },
  };
}

/** The active drawing as "Save a copy" writes it. */
async function copyOfActive(editor, store) {
  const before = store.saved.length;
  await editor.emit('file-menu', 'save-as');
  for (let i = 0; i < 100 && store.saved.length === before; i += 1) await pause(50);
  await editor.idle();
  assert.equal(store.saved.length, before + 1, 'the drawing was saved');
  return store.saved.at(-1).doc;
}

const lefts = (doc) => doc.json.objects.map((o) => Math.round(o.left));


test('redo survives clicks and selection: only a press that moves something is an undo step', async () => {
  const store = disk({ '/drawings/one.quillary': drawing([rect(100)]) });
  const editor = await openEditorPage({ commands: store.commands });
  try {
    const { page } = editor;
    await editor.emit('file-menu', 'open');
    await editor.idle();
    await page.keyboard.press('v');
    const box = await page.locator('#paper .upper-canvas').boundingBox();
    const at = (x, y) => [box.x + x, box.y + y];

    await page.mouse.move(...at(130, 120));
    await page.mouse.down();
    for (let i = 1; i <= 10; i += 1) await page.mouse.move(...at(130 + i * 20, 120));
    await page.mouse.up();
    await editor.emit('edit-menu', 'undo');
    await pause(300);
    assert.deepEqual(lefts(await copyOfActive(editor, store)), [100], 'the move is undone');

    // A click on the object, a click on empty paper and a click back: nothing changes.
    for (const [x, y] of [[130, 120], [600, 500], [130, 120]]) {
      await page.mouse.move(...at(x, y));
      await page.mouse.down();
      await page.mouse.up();
    }
    await editor.emit('edit-menu', 'redo');
    await pause(300);
    assert.deepEqual(lefts(await copyOfActive(editor, store)), [300], 'redo brings the move back');
    assert.deepEqual(editor.errors, []);
  } finally {
    await editor.close();
  }
});
