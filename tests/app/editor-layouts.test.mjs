// The editor's own shortcuts under keyboard layouts without Latin letters, pressed as real X keys:
// a key runs the shortcut printed on it in a US layout, once per press, and text being typed keeps
// the layout's letters.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { waitFor } from './lib/app.mjs';
import { clickOnCanvas, dragOnCanvas, launchEditor, openEmptyDrawing, savedObjects, waitForSaved } from './lib/editor.mjs';

// The physical keys by X keycode (evdev + 8): what a hand presses whatever the layout says.
const KEY = { R: 27, T: 28, P: 33, A: 38, D: 40, Z: 52, C: 54, V: 55 };

let editor, app, path;
before(async () => {
  editor = await launchEditor('quillary-layouts-');
  ({ app } = editor);
  path = await openEmptyDrawing(editor, 'layouts', 'grid');
});
after(async () => {
  await app?.setLayout('us');
  await editor?.close();
});

const activeTool = () => app.driver.executeScript('return document.querySelector("#dock [data-tool].active")?.dataset.tool');
const press = (chord) => app.pressKeys(chord);
const settle = () => new Promise((resolve) => setTimeout(resolve, 600));

async function onLayout(layout, steps) {
  await app.setLayout(layout);
  try {
    await steps();
  } finally {
    await app.setLayout('us');
  }
}

for (const { layout, typed } of [
  { layout: 'ru', typed: 'к' },
  { layout: 'ara', typed: 'ق' },
]) {
  test(`on the ${layout} layout tool keys, Ctrl+A, Ctrl+D, Ctrl+C, Ctrl+V and Ctrl+Z act by the physical key, once per press`, () =>
    onLayout(layout, async () => {
      for (const [key, tool] of [['R', 'rectangle'], ['V', 'select'], ['P', 'pen']]) {
        await press(String(KEY[key]));
        await waitFor(async () => (await activeTool()) === tool, { what: `${key} choosing ${tool}` });
      }
      const before = savedObjects(path).length;
      await dragOnCanvas(app, [-150, -40 + before * 10], [60, before * 10]);
      await waitForSaved(path, before + 1);

      // Duplicating, and copying then pasting: each adds one copy of everything, and one Ctrl+Z takes it back.
      for (const chords of [['D'], ['C', 'V']]) {
        await press(`ctrl+${KEY.A}`);
        for (const key of chords) await press(`ctrl+${KEY[key]}`);
        await waitForSaved(path, 2 * (before + 1));
        await press(`ctrl+${KEY.Z}`);
        await waitForSaved(path, before + 1);
        await settle();
        assert.equal(savedObjects(path).length, before + 1, `one Ctrl+Z undid one step after Ctrl+${chords.join(', Ctrl+')}`);
      }
    }));

  test(`on the ${layout} layout a text being typed takes the layout's letters, not the tool keys`, () =>
    onLayout(layout, async () => {
      const before = savedObjects(path).length;
      await press(String(KEY.T));
      await waitFor(async () => (await activeTool()) === 'text', { what: 'the text tool' });
      await clickOnCanvas(app, [-200, 120 + before * 10]);
      await waitForSaved(path, before + 1);
      await press(String(KEY.R));
      await press(String(KEY.R));
      assert.equal(await activeTool(), 'text', 'still editing');
      await clickOnCanvas(app, [250, -180]);
      await waitFor(async () => (await activeTool()) === 'select', { what: 'the end of the edit' });
      const text = await waitFor(() => savedObjects(path).at(-1)?.text?.includes(typed + typed) && savedObjects(path).at(-1).text,
        { what: `"${typed + typed}" in the saved text` });
      assert.ok(!/r/i.test(text.replace(/Type here/g, '')), text);
    }));
}
