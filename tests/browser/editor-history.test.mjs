// Undo and redo in the built editor page against a scripted native side: redo survives what changes
// nothing, and every step lands in the drawing it was taken in.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { copyOfActive, disk, drawing, lefts, pause, rect, shapeLefts, tool } from './lib/drawings.mjs';
import { openEditorPage } from './lib/editor-page.mjs';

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
  } finally {
    await editor.close();
  }
});

const PIXEL = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';
const image = { type: 'Image', version: '7.4.0', src: PIXEL, left: 400, top: 300, width: 1, height: 1, sketchloomKind: 'image' };

/** Holds back the images the page starts loading from `hold()` on until `release()`: decoding a drawing waits. */
function slowImages(editor) {
  return {
    async hold() {
      await editor.page.evaluate(() => {
        const src = Object.getOwnPropertyDescriptor(HTMLImageElement.prototype, 'src');
        window.__held = [];
        Object.defineProperty(HTMLImageElement.prototype, 'src', {
          ...src,
          set(value) {
            if (window.__held) window.__held.push(() => src.set.call(this, value));
            else src.set.call(this, value);
          },
        });
      });
      return editor.page.waitForFunction(() => window.__held.length > 0, null, { timeout: 5000 });
    },
    release: () => editor.page.evaluate(() => {
      const held = window.__held ?? [];
      window.__held = null;
      for (const load of held) load();
    }).catch(() => undefined),
  };
}

/** Drags the object under (x, y) by dx to the right with the select tool. */
async function drag(editor, [x, y], dx) {
  const { page } = editor;
  const box = await page.locator('#paper .upper-canvas').boundingBox();
  await page.keyboard.press('v');
  await page.mouse.move(box.x + x, box.y + y);
  await page.mouse.down();
  for (let i = 1; i <= 10; i += 1) await page.mouse.move(box.x + x + (i * dx) / 10, box.y + y);
  await page.mouse.up();
}

test('an undo still decoding when another drawing opens lands nowhere: the opened file keeps its content', async () => {
  const store = disk({ '/drawings/a.quillary': drawing([rect(100), image]), '/drawings/b.quillary': drawing([rect(500, 400)]) });
  const editor = await openEditorPage({ commands: store.commands});
  const slow = slowImages(editor);
  try {
    await editor.emit('file-menu', 'open');
    await editor.idle();
    await drag(editor, [130, 120], 200);
    await pause(600); // the move is saved
    const requested = slow.hold();
    await editor.emit('edit-menu', 'undo');
    await requested;
    await editor.emit('file-menu', 'open'); // the second file
    await editor.idle();
    await slow.release();
    await pause(800); // any automatic save has run
    for (const { path, doc } of store.saved.filter((s) => s.path === '/drawings/b.quillary'))
      assert.deepEqual(shapeLefts(doc), [500], `${path} holds its own drawing`);
    assert.deepEqual(shapeLefts(await copyOfActive(editor, store)), [500], 'the tab of b holds b');
    await editor.emit('file-menu', 'prev-tab');
    await editor.idle();
    assert.deepEqual(shapeLefts(await copyOfActive(editor, store)), [300], 'a keeps its move: the undo was not done');
  } finally {
    await slow.release();
    await editor.close();
  }
});

test('an edit made while an undo is decoding is kept, with its own undo step', async () => {
  const store = disk({ '/drawings/a.quillary': drawing([rect(100), image]) });
  const editor = await openEditorPage({ commands: store.commands});
  const slow = slowImages(editor);
  try {
    await editor.emit('file-menu', 'open');
    await editor.idle();
    await drag(editor, [130, 120], 200);
    const requested = slow.hold();
    await editor.emit('edit-menu', 'undo');
    await requested;
    await drag(editor, [330, 120], 100); // the rectangle is still where the first move left it
    await slow.release();
    await pause(500);
    const [moved] = shapeLefts(await copyOfActive(editor, store));
    assert.ok(moved > 300, `the second move is kept, not undone (left ${moved})`);
    await editor.emit('edit-menu', 'undo');
    await pause(500);
    assert.deepEqual(shapeLefts(await copyOfActive(editor, store)), [300], 'one undo takes back the second move');
  } finally {
    await slow.release();
    await editor.close();
  }
});

test('switching tabs and changing the other drawing leaves the first drawing\'s automatic save in place', async () => {
  const store = disk({ '/drawings/a.quillary': drawing([rect(100)]) });
  const editor = await openEditorPage({ commands: store.commands });
  try {
    await editor.emit('file-menu', 'open');
    await editor.idle();
    await editor.emit('file-menu', 'new');
    await editor.idle();
    await editor.emit('file-menu', 'prev-tab');
    await editor.idle();
    await drag(editor, [130, 120], 200);
    // Within the pause before a's automatic save: over to the other drawing, and a change there.
    await editor.page.evaluate(() => {
      window.__quillary.dispatch('file-menu', 'next-tab');
      setTimeout(() => window.__quillary.dispatch('file-menu', 'zoom-in'), 50);
    });
    await pause(1200);
    await editor.idle();
    const saves = store.saved.filter((s) => s.path === '/drawings/a.quillary');
    assert.deepEqual(saves.map((s) => shapeLefts(s.doc)), [[300]], 'a is saved with its move');
  } finally {
    await editor.close();
  }
});

test('a tool call arriving while another drawing is switched in lands on that drawing, not on the one left', async () => {
  const store = disk({ '/drawings/a.quillary': drawing([rect(100)]), '/drawings/b.quillary': drawing([rect(500, 400), image]) });
  const editor = await openEditorPage({ commands: store.commands });
  const slow = slowImages(editor);
  try {
    for (const action of ['open', 'open', 'prev-tab']) {
      await editor.emit('file-menu', action);
      await editor.idle();
    }
    const requested = slow.hold();
    await editor.emit('file-menu', 'next-tab'); // b is being decoded
    await requested;
    const reply = tool(editor, 'canvas_add_elements', { elements: [{ type: 'rectangle', left: 40, top: 40 }] });
    await pause(300);
    await slow.release();
    const { ok, result } = await reply;
    assert.equal(ok, true);
    await editor.idle();
    await pause(800); // any automatic save has run
    const b = await copyOfActive(editor, store);
    assert.deepEqual(shapeLefts(b), [500, 40], 'the call landed on b, the drawing shown when it ran');
    assert.ok(b.json.objects.some((o) => o.sketchloomId === result.added[0].id), 'the id it answered exists');
    await editor.emit('file-menu', 'prev-tab');
    await editor.idle();
    assert.deepEqual(shapeLefts(await copyOfActive(editor, store)), [100], 'a is as it was');
    for (const { doc } of store.saved.filter((s) => s.path === '/drawings/a.quillary')) assert.deepEqual(shapeLefts(doc), [100]);
  } finally {
    await slow.release();
    await editor.close();
  }
});

test('an Alt-drag duplicate called off leaves no undo step and keeps redo', async () => {
  const store = disk({ '/drawings/a.quillary': drawing([rect(100)]) });
  const editor = await openEditorPage({ commands: store.commands });
  try {
    const { page } = editor;
    await editor.emit('file-menu', 'open');
    await editor.idle();
    await drag(editor, [130, 120], 200);
    await editor.emit('edit-menu', 'undo');
    await pause(300);
    const box = await page.locator('#paper .upper-canvas').boundingBox();
    await page.keyboard.down('Alt');
    await page.mouse.move(box.x + 130, box.y + 120);
    await page.mouse.down();
    for (let i = 1; i <= 5; i += 1) await page.mouse.move(box.x + 130 + i * 20, box.y + 200);
    await page.evaluate(() => window.dispatchEvent(new Event('blur'))); // focus lost: the duplicate is called off
    await page.mouse.up();
    await page.keyboard.up('Alt');
    assert.deepEqual(lefts(await copyOfActive(editor, store)), [100], 'no duplicate is left');
    await editor.emit('edit-menu', 'redo');
    await pause(300);
    assert.deepEqual(lefts(await copyOfActive(editor, store)), [300], 'redo brings the move back');
  } finally {
    await editor.close();
  }
});
