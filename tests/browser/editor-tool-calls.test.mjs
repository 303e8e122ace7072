// Tool calls forwarded to the built editor page: each acts on the drawing the user sees, and its
// answer says what was really done.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { copyOfActive, disk, drawing, lefts, rect, shapeLefts, tool } from './lib/drawings.mjs';
import { openEditorPage } from './lib/editor-page.mjs';

const NO_DRAWING = '当前没有打开的画稿';
const NO_FILE_YET = '当前画稿尚未绑定磁盘路径，请传入 path（以 .quillary 结尾）直接保存';

/** The editor with /drawings/a.quillary open; `scripted` may replace commands of the scripted disk. */
async function editorWith(objects, scripted = () => ({})) {
  const store = disk({ '/drawings/a.quillary': drawing(objects) });
  const editor = await openEditorPage({ commands: { ...store.commands, ...scripted(store.commands) } });
  await editor.emit('file-menu', 'open');
  await editor.idle();
  return { editor, store };
}

test('canvas tool calls while the launcher shows answer an error and change no drawing', async () => {
  const { editor, store } = await editorWith([rect(100)]);
  try {
    await editor.emit('file-menu', 'launcher');
    await editor.idle();
    for (const [name, args] of [
      ['canvas_get_state', {}],
      ['canvas_add_elements', { elements: [{ type: 'rectangle' }] }],
      ['canvas_update_elements', { updates: [{ id: 'x', left: 1 }] }],
      ['canvas_delete_elements', { clear_all: true }],
      ['canvas_history', {}],
      ['canvas_set_view', { background: 'slate' }],
      ['flowchart_create', { nodes: [{ key: 'a' }], clear_existing: true }],
    ]) assert.deepEqual(await tool(editor, name, args), { ok: false, result: null, error: NO_DRAWING }, name);
    await editor.emit('file-menu', 'prev-tab');
    await editor.idle();
    const doc = await copyOfActive(editor, store);
    assert.deepEqual([shapeLefts(doc), doc.background], [[100], 'paper'], 'the drawing is as it was');
  } finally {
    await editor.close();
  }
});

test('canvas_history answers the steps it took', async () => {
  const { editor } = await editorWith([rect(100)]);
  try {
    await tool(editor, 'canvas_add_elements', { elements: [{ type: 'rectangle' }] });
    assert.deepEqual((await tool(editor, 'canvas_history', { steps: 3 })).result, { action: 'undo', steps: 1 });
    assert.deepEqual((await tool(editor, 'canvas_history', { action: 'redo', steps: 5 })).result, { action: 'redo', steps: 1 });
    assert.deepEqual((await tool(editor, 'canvas_history', { action: 'redo' })).result, { action: 'redo', steps: 0 });
    assert.equal((await tool(editor, 'canvas_get_state')).result.count, 2);
  } finally {
    await editor.close();
  }
});

test('file_manage save reports a path only for a written file, judged in turn with the user\'s own actions', async () => {
  let refuse = false;
  const { editor, store } = await editorWith([rect(100)], (disk) => ({ save_file: (args) => (refuse ? null : disk.save_file(args)) }));
  try {
    await tool(editor, 'canvas_add_elements', { elements: [{ type: 'rectangle' }] });
    refuse = true;
    const failed = await tool(editor, 'file_manage', { action: 'save' });
    assert.equal(failed.ok, false, 'a save that wrote nothing is no success');
    refuse = false;
    assert.equal((await tool(editor, 'file_manage', { action: 'save' })).result.path, '/drawings/a.quillary');

    // New is asked for first: the save that follows is about the new, untitled drawing.
    const before = store.saved.length;
    await editor.page.evaluate(() => window.__quillary.dispatch('file-menu', 'new'));
    assert.deepEqual(await tool(editor, 'file_manage', { action: 'save' }), { ok: false, result: null, error: NO_FILE_YET });
    await editor.idle();
    assert.equal(store.saved.length, before, 'nothing was written, through a dialog or otherwise');
  } finally {
    await editor.close();
  }
});

test('file_manage open answers opened only when the file now shows', async () => {
  const { editor } = await editorWith([rect(100)], (disk) => ({
    open_file: (args) => (args.path === '/drawings/gone.quillary' ? null : disk.open_file(args)),
  }));
  try {
    const reply = await tool(editor, 'file_manage', { action: 'open', path: '/drawings/gone.quillary' });
    assert.equal(reply.result.opened, false);
    assert.equal(reply.result.document.path, '/drawings/a.quillary', 'still on the drawing that was open');
  } finally {
    await editor.close();
  }
});

test('canvas_update_elements places a member of the user\'s multiple selection in canvas coordinates', async () => {
  const { editor, store } = await editorWith([rect(100), rect(500, 300)]);
  try {
    await editor.emit('edit-menu', 'select-all');
    const { elements } = (await tool(editor, 'canvas_get_state')).result;
    await tool(editor, 'canvas_update_elements', { updates: [{ id: elements[0].id, left: 50 }, { id: elements[1].id, dx: 10 }] });
    await editor.page.keyboard.press('Escape');
    assert.deepEqual(lefts(await copyOfActive(editor, store)), [50, 510]);
  } finally {
    await editor.close();
  }
});

test('live_control start answers the failure to start as the tool\'s error', async () => {
  const { editor } = await editorWith([rect(100)], () => ({
    start_show: () => {
      throw 'Address already in use';
    },
  }));
  try {
    assert.deepEqual(await tool(editor, 'live_control', { action: 'start', mode: 'lan' }), { ok: false, result: null, error: 'Address already in use' });
    assert.equal((await tool(editor, 'live_control', { action: 'status' })).result.active, false);
  } finally {
    await editor.close();
  }
});
