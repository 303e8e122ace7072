// Working on existing objects in the real editor with real X pointer and keys: selecting two
// shapes and restyling them in the inspector, copying and pasting, nudging and reordering, dragging
// with a snap guide, the context menu, and getting a named local version back as a copy in a new tab.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { waitFor } from './lib/app.mjs';
import {
  answerDialogs, canvasBox, elementBox, holding, launchEditor, openThroughDialog, pageState, savedObjects, screenPixels, screenshot, xPointer,
} from './lib/editor.mjs';

let app, editor, path, canvas, pointer;

const rect = (id, left, top, width = 120, height = 80) => ({
  type: 'Rect', version: '7.4.0', originX: 'left', originY: 'top', left, top, width, height, fill: '', stroke: '#252c2a',
  strokeWidth: 2, sketchloomId: id, sketchloomKind: 'shape', sketchloomColorToken: 'ink',
});
const ids = ['11111111-1111-4111-8111-111111111111', '22222222-2222-4222-8222-222222222222', '33333333-3333-4333-8333-333333333333'];

before(async () => {
  editor = await launchEditor('quillary-selection-');
  app = editor.app;
  path = join(editor.work, 'shapes.quillary');
  writeFileSync(path, JSON.stringify({
    version: 4, background: 'white', updatedAt: 1, documentId: 'aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa',
    viewport: { zoom: 1, x: 0, y: 0 },
    json: { version: '7.4.0', objects: [rect(ids[0], 100, 100), rect(ids[1], 300, 100), rect(ids[2], 100, 320)] },
  }));
  await openThroughDialog(app, editor.answers, path);
  canvas = await canvasBox(app);
  pointer = await xPointer(app);
  await app.pressKeys('v');
});
after(async () => editor?.close());

/** A scene point on the page (the view is the identity). */
const at = (x, y) => [canvas.left + x, canvas.top + y];
const saved = () => savedObjects(path);
const byId = (id) => saved().find((o) => o.sketchloomId === id);
const waitSaved = (check, what) => waitFor(() => (check(saved()) ? saved() : null), { what, timeout: 20000 });

test('two shapes selected by click and Shift-click take colour and width from the inspector in one undo step each', async () => {
  await pointer.click(...at(160, 104));
  await holding('shift', () => pointer.click(...at(360, 104)));
  const selected = await app.driver.executeScript('return document.getElementById("inspector").hidden');
  assert.equal(selected, true, 'the inspector starts closed');
  await app.pressKeys('ctrl+i');
  await waitFor(() => app.driver.executeScript('return !document.getElementById("inspector").hidden'), { what: 'the inspector' });
  const title = await app.driver.executeScript('return document.getElementById("inspector-title").textContent');
  assert.match(title, /^(Objects: 2|对象：2|.*2.*)$/);
  const coral = await elementBox(app, '#inspector [data-token="coral"]');
  await pointer.click(coral.x, coral.y);
  await waitSaved((list) => list[0].sketchloomColorToken === 'coral' && list[1].sketchloomColorToken === 'coral', 'the coral outline');
  const ten = await elementBox(app, '#inspector [data-width="10"]');
  await pointer.click(ten.x, ten.y);
  const [a, b, c] = await waitSaved((list) => list[0].strokeWidth === 10 && list[1].strokeWidth === 10, 'width 10');
  assert.equal(a.stroke, '#b85d5b');
  assert.equal(b.stroke, '#b85d5b');
  assert.deepEqual([c.stroke, c.strokeWidth], ['#252c2a', 2], 'the unselected shape keeps its style');
  const summary = await app.driver.executeScript('return document.getElementById("width-summary").textContent');
  assert.match(summary, /^10 px$/);
  await app.pressKeys('Escape');
  await app.pressKeys('ctrl+z');
  await waitSaved((list) => list[0].strokeWidth === 2 && list[0].stroke === '#b85d5b', 'the width undone, the colour kept');
  await app.pressKeys('ctrl+shift+z');
  await waitSaved((list) => list[0].strokeWidth === 10, 'the width redone');
});


/** Pixels of the guide colour (#e548a5) in a one-pixel-wide column of the page. */
async function magentaInColumn(x, from, to) {
  const screen = await screenPixels(app);
  let count = 0;
  for (let y = Math.round(from); y < to; y += 1) {
    for (const dx of [-1, 0, 1]) {
      const [r, g, b] = screen.pixel(x + dx, y);
      if (r > 180 && g < 130 && b > 110 && b < 220 && r - g > 80) count += 1;
    }
  }
  return count;
}

test('dragging a shape 5 units from another\'s left edge snaps the edges together with a magenta guide until release', async () => {
  const moving = byId(ids[1]);
  const anchor = byId(ids[2]);
  const dx = anchor.left + 5 - moving.left;
  const dy = 520 - moving.top;
  const grip = [moving.left + 60, moving.top + 40];
  await pointer.drag(at(...grip), at(grip[0] + dx, grip[1] + dy), { steps: 12, release: false });
  const guideX = Math.round(canvas.left + anchor.left);
  const during = await waitFor(async () => {
    const count = await magentaInColumn(guideX, canvas.top + anchor.top + 100, canvas.top + 520);
    return count > 40 ? count : null;
  }, { what: 'the guide on screen' }).catch(() => 0);
  await screenshot('selection-guide.png');
  await pointer.up();
  const [after] = await waitSaved((list) => list.find((o) => o.sketchloomId === ids[1]).top > 400, 'the moved shape').then((list) => list.filter((o) => o.sketchloomId === ids[1]));
  assert.ok(during > 40, `a guide shows while dragging (${during} guide pixels)`);
  assert.equal(after.left, anchor.left, 'the left edges are snapped together');
  assert.equal(await magentaInColumn(guideX, canvas.top + anchor.top + 100, canvas.top + 520), 0, 'the guide is gone after release');
});

const menuItems = () => app.driver.executeScript(`const menu = document.getElementById('context-menu');
  return menu.hidden ? null : { items: [...menu.querySelectorAll('button')].map((b) => [b.dataset.menuAction, b.disabled]),
    focused: document.activeElement?.dataset.menuAction ?? null, box: menu.getBoundingClientRect().toJSON() };`);
const ownItems = (items) => items.filter(([action]) => !/png|svg|pdf|^flow-|^mind-/.test(action));

test('the context menu lists the actions for a selection, then for the empty canvas; arrows move the focus', async () => {
  const shape = byId(ids[0]);
  await pointer.click(...at(shape.left + 20, shape.top + 20), 3);
  const menu = await waitFor(menuItems, { what: 'the context menu' });
  assert.deepEqual(ownItems(menu.items), [
    ['copy', false], ['duplicate', false], ['paste', true], ['front', false], ['forward', false], ['backward', false], ['back', false], ['delete', false],
  ]);
  assert.equal(menu.focused, 'copy');
  await app.pressKeys('Down');
  assert.equal((await menuItems()).focused, 'duplicate');
  await app.pressKeys('Up');
  await app.pressKeys('Up');
  assert.equal((await menuItems()).focused, 'delete', 'the focus wraps around');
  await app.pressKeys('Escape');
  assert.equal(await menuItems(), null);
  await app.pressKeys('Escape');

  await pointer.click(canvas.left + canvas.width - 4, canvas.top + canvas.height - 4, 3);
  const empty = await waitFor(menuItems, { what: 'the canvas menu' });
  assert.deepEqual(ownItems(empty.items).map(([action]) => action), ['paste', 'select-all', 'undo', 'redo', 'fit', 'zoom-reset', 'rulers']);
  assert.ok(empty.items.some(([action]) => action === 'export-all-pdf'), 'the canvas menu offers the vector PDF');
  assert.ok(empty.box.right <= canvas.left + canvas.width + 20 && empty.box.bottom <= (await app.driver.executeScript('return innerHeight')) - 10,
    'kept inside the window');
  await pointer.click(...at(700, 60));
  assert.equal(await menuItems(), null, 'a press outside closes it');
});

test('one copy pasted three times lands 20, 40 and 60 units away with new ids', async () => {
  const source = byId(ids[2]);
  await pointer.click(...at(source.left + 20, source.top + 20));
  await app.pressKeys('ctrl+c');
  for (let i = 0; i < 3; i += 1) await app.pressKeys('ctrl+v');
  const list = await waitSaved((objects) => objects.length === 6, 'three pasted copies');
  const copies = list.slice(3);
  assert.deepEqual(copies.map((o) => [o.left - source.left, o.top - source.top]), [[20, 20], [40, 40], [60, 60]]);
  assert.equal(new Set(list.map((o) => o.sketchloomId)).size, 6);
  assert.ok(copies.every((o) => o.type === 'Rect' && o.sketchloomKind === 'shape'));
});

test('arrow keys nudge the selection, each press one undo step; the stacking keys reorder it', async () => {
  const copy = saved()[5];
  const position = () => { const o = byId(copy.sketchloomId); return [o.left - copy.left, o.top - copy.top]; };
  for (const key of ['Right', 'Right', 'Right', 'shift+Down']) await app.pressKeys(key);
  await waitFor(() => position().join() === '3,10', { what: 'the nudged position' });
  await app.pressKeys('ctrl+z');
  await waitFor(() => position().join() === '3,0', { what: 'the last nudge undone' });

  // Undo reloads the drawing, which leaves nothing selected: pick the copy again where only it lies.
  await pointer.click(...at(copy.left + 3 + 112, copy.top + 74));
  await app.pressKeys('ctrl+alt+bracketleft');
  await waitSaved((list) => list[0].sketchloomId === copy.sketchloomId, 'the copy sent to the back');
  await app.pressKeys('ctrl+bracketright');
  await waitSaved((list) => list[1].sketchloomId === copy.sketchloomId, 'the copy brought forward by one');
  await app.pressKeys('ctrl+alt+bracketright');
  await waitSaved((list) => list.at(-1).sketchloomId === copy.sketchloomId, 'the copy brought to the front');
});

test('a named version comes back as a copy in a new tab after the drawing changed', async () => {
  const openHistory = async () => {
    const menu = await elementBox(app, '#file-menu > summary');
    await pointer.click(menu.x, menu.y);
    const item = await waitFor(() => elementBox(app, '#file-menu [data-action="history"]'), { what: 'the file menu' });
    await pointer.click(item.x, item.y);
    return waitFor(() => app.driver.executeScript('return document.getElementById("history-dialog").open'), { what: 'the history dialog' });
  };
  await openHistory();
  const field = await elementBox(app, '#history-dialog .history-name');
  await pointer.click(field.x, field.y);
  await new Promise((resolve) => execFile('xdotool', ['type', '--delay', '80', 'Client approval'], resolve));
  await waitFor(() => app.driver.executeScript('return document.querySelector("#history-dialog .history-name").value === "Client approval"'), { what: 'the typed name' });
  const mark = await elementBox(app, '#history-dialog .history-name-row button');
  await pointer.click(mark.x, mark.y);
  const labels = () => app.driver.executeScript('return [...document.querySelectorAll("#history-dialog .history-label")].map((e) => e.textContent)');
  await waitFor(async () => (await labels()).includes('Client approval'), { what: 'the named version in the list' });
  await app.pressKeys('Escape');

  const doomed = byId(ids[0]);
  await pointer.click(...at(doomed.left + 20, doomed.top + 20));
  await app.pressKeys('Delete');
  await waitSaved((objects) => objects.length === 5, 'the deletion saved');

  await openHistory();
  await waitFor(async () => (await labels()).includes('Client approval'), { what: 'the list' });
  const open = await app.driver.executeScript(`const item = [...document.querySelectorAll('#history-dialog .history-item')]
      .find((i) => i.querySelector('.history-label').textContent === 'Client approval');
    const b = item.querySelector('[data-version-action="open"]').getBoundingClientRect(); return { x: b.left + b.width / 2, y: b.top + b.height / 2 };`);
  await pointer.click(open.x, open.y);
  const state = await waitFor(async () => {
    const s = await pageState(app);
    return s.active === 'shapes · Client approval' && !s.busy ? s : null;
  }, { what: 'the copy tab' });
  assert.equal(state.canvasTabs, 2);
  assert.equal(state.docState, 'dirty', 'the copy is marked as changed');
  assert.equal(await app.driver.executeScript('return document.getElementById("history-dialog").open'), false);

  const copyPath = join(editor.work, 'restored.quillary');
  answerDialogs(editor.answers, copyPath);
  await app.pressKeys('ctrl+s');
  const restored = await waitFor(() => { try { return savedObjects(copyPath); } catch { return null; } }, { what: 'the saved copy' });
  assert.equal(restored.length, 6, 'the copy holds the drawing as it was named');
  assert.ok(restored.some((o) => o.sketchloomId === ids[0]));
  assert.equal(saved().length, 5, 'the original keeps its change');
});

test('Edit ▸ Select All selects every object of the drawing; Delete then empties it', async () => {
  const copyPath = join(editor.work, 'restored.quillary');
  await app.pressKeys('Escape'); // the Edit menu acts on the focused window
  await app.activateMenu('SelectAll', 'edit');
  await app.pressKeys('Delete');
  await waitFor(() => savedObjects(copyPath).length === 0, { what: 'the emptied drawing saved' });
  assert.equal(saved().length, 5, 'the other drawing is untouched');
});
