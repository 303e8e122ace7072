// An assistant drives the open canvas: the official MCP SDK client, through the "--mcp" proxy and
// the real bridge, calls each page tool; the canvas, the undo history and the files are checked.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { appBinary, waitFor } from './lib/app.mjs';
import { launchEditor, pageState } from './lib/editor.mjs';

let editor;
let client;

before(async () => {
  editor = await launchEditor('quillary-automation-');
  const env = { ...process.env, XDG_CONFIG_HOME: editor.app.configHome };
  delete env.SKETCHLOOM_MCP_BRIDGE;
  await waitFor(() => existsSync(join(editor.app.dataDir, 'mcp-bridge.json')), { what: 'the discovery file' });
  client = new Client({ name: 'quillary-automation-test', version: '1.0.0' });
  await client.connect(new StdioClientTransport({ command: appBinary, args: ['--mcp'], env, stderr: 'pipe' }));
  await call('file_manage', { action: 'new' });
});
after(async () => {
  await client?.close();
  await editor?.close();
});

/** A tool's answer: the parsed value, or {error} for a tool error. */
async function call(name, args = {}) {
  const result = await client.callTool({ name, arguments: args });
  const text = result.content.find((c) => c.type === 'text')?.text ?? '';
  return result.isError ? { error: text } : JSON.parse(text);
}

test('add elements builds each kind with its defaults and summarises it', async () => {
  await call('canvas_delete_elements', { clear_all: true });
  const { added } = await call('canvas_add_elements', {
    elements: [
      { type: 'rectangle' },
      { type: 'circle', width: 50, left: 300 },
      { type: 'circle', width: 2, left: 400 },
      { type: 'diamond', left: '500', top: '120', stroke: '#ff0000', dashed: true },
      { type: 'text', text: 'Hello', left: 100, top: 300, fontSize: 20 },
      { type: 'path', points: [{ x: 0, y: 0 }, { x: 50, y: 25 }, [100, 0]], strokeWidth: 4 },
      { type: 'ellipse', width: 1, height: 1 },
    ],
  });
  assert.deepEqual(added.map((e) => [e.kind, e.type]), [
    ['shape', 'rect'], ['shape', 'circle'], ['shape', 'circle'], ['shape', 'polygon'], ['text', 'i-text'], ['stroke', 'path'], ['shape', 'ellipse'],
  ]);
  for (const element of added) assert.match(element.id, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  const [rect, circle, tiny, diamond, text] = added;
  // Sizes are the defaults plus the editor's current stroke width w, from the given corner.
  const w = rect.width - 160;
  assert.ok(w >= 1, `a stroke width: ${w}`);
  assert.deepEqual([rect.left, rect.top, rect.height], [100, 100, 100 + w]);
  assert.equal(circle.width, 50 + w, 'width 50 without a radius gives radius 25');
  assert.equal(tiny.width, 4 + w, 'the radius is at least 2');
  assert.equal(diamond.stroke, '#ff0000');
  assert.deepEqual([text.text, text.fontSize, text.left, text.top], ['Hello', 20, 100, 300]);
  for (const e of added) for (const key of ['left', 'top', 'width', 'height']) assert.equal(Math.round(e[key] * 10) / 10, e[key]);

  const state = await call('canvas_get_state');
  assert.equal(state.count, 7);
  assert.deepEqual(state.elements.map((e) => e.id), added.map((e) => e.id));
  assert.equal(state.document.background, 'paper');
  assert.equal('image_base64' in state, false);
});

test('the state image is a JPEG of the visible canvas within 1280 × 720', async () => {
  const result = await client.callTool({ name: 'canvas_get_state', arguments: { include_image: true } });
  assert.equal(result.isError, false, JSON.stringify(result.content));
  const image = result.content.find((c) => c.type === 'image');
  assert.equal(image?.mimeType, 'image/jpeg');
  const bytes = Buffer.from(image.data, 'base64');
  assert.deepEqual([...bytes.subarray(0, 3)], [0xff, 0xd8, 0xff]);
  const size = await editor.app.driver.executeScript(`
    const c = document.querySelector('#drawing'); return [c.clientWidth, c.clientHeight];`);
  const { width, height } = jpegSize(bytes);
  const scale = Math.min(1, 1280 / size[0], 720 / size[1]);
  assert.ok(Math.abs(width - size[0] * scale) <= 2 && Math.abs(height - size[1] * scale) <= 2, `${width}×${height} for ${size}`);
});

/** Width and height from a JPEG's start-of-frame marker. */
function jpegSize(bytes) {
  for (let i = 2; i < bytes.length;) {
    const marker = bytes[i + 1];
    const length = bytes.readUInt16BE(i + 2);
    if (marker >= 0xc0 && marker <= 0xc3) return { height: bytes.readUInt16BE(i + 5), width: bytes.readUInt16BE(i + 7) };
    i += 2 + length;
  }
  throw new Error('no frame header');
}

test('bad arguments come back as the tools\' own error texts', async () => {
  const cases = [
    ['canvas_add_elements', {}, 'elements 不能为空'],
    ['canvas_add_elements', { elements: [{ type: 'star' }] }, '不支持的元素类型: star'],
    ['canvas_add_elements', { elements: [{ type: 'path', points: [{ x: 1, y: 1 }] }] }, 'path 元素至少需要 2 个坐标点 points'],
    ['canvas_update_elements', { updates: [] }, 'updates 不能为空'],
    ['canvas_delete_elements', {}, '请提供 ids 或将 clear_all 设为 true'],
    ['canvas_set_view', { background: 'neon' }, 'Unsupported canvas background'],
    ['flowchart_create', { nodes: [] }, 'flowchart_create 至少需要 1 个节点'],
    ['file_manage', { action: 'open' }, 'open 操作必须提供 path 参数'], // refused natively before it reaches the page
    ['file_manage', { action: 'rename' }, '不支持的 file_manage action: rename'],
    ['live_control', { action: 'dance' }, '不支持的 live_control action: dance'],
  ];
  for (const [tool, args, error] of cases) assert.deepEqual(await call(tool, args), { error }, tool);
  assert.equal((await call('canvas_get_state')).count, 7, 'a failed call adds nothing');
});

test('update applies what matches, skips what does not, and is one undo step', async () => {
  const { elements } = await call('canvas_get_state');
  const [rect, , , diamond] = elements;
  const result = await call('canvas_update_elements', {
    updates: [{ id: rect.id, left: 200, dx: 10, fill: '#00ff00', stroke: '#0000ff' }, { id: 'no-such-id', left: 5 }, { id: diamond.id, strokeWidth: 9 }],
  });
  assert.deepEqual(result, { updatedIds: [rect.id, diamond.id] });
  const after = (await call('canvas_get_state')).elements;
  assert.deepEqual([after[0].fill, after[0].stroke, after[0].left], ['#00ff00', '#0000ff', 210]);
  const centre = (e) => [e.left + e.width / 2, e.top + e.height / 2];
  assert.deepEqual(centre(after[3]).map(Math.round), centre(diamond).map(Math.round), 'the width grows about the centre');

  assert.deepEqual(await call('canvas_history', { action: 'undo' }), { action: 'undo', steps: 1 });
  const undone = (await call('canvas_get_state')).elements;
  assert.deepEqual([undone[0].fill, undone[0].left], [rect.fill, rect.left]);
  assert.equal(undone[3].width, diamond.width);
  await call('canvas_history', { action: 'redo' });
  assert.equal((await call('canvas_get_state')).elements[0].left, 210);
});

test('history steps are bounded to 20, answer the steps taken, and any other action undoes', async () => {
  const [first] = (await call('canvas_get_state')).elements;
  const leftOfFirst = async () => (await call('canvas_get_state')).elements[0].left;
  for (let i = 0; i < 22; i += 1) await call('canvas_update_elements', { updates: [{ id: first.id, dx: 1 }] });
  assert.deepEqual(await call('canvas_history', { steps: 50 }), { action: 'undo', steps: 20 });
  assert.equal(await leftOfFirst(), first.left + 2);
  assert.deepEqual(await call('canvas_history', { action: 'redo', steps: '30' }), { action: 'redo', steps: 20 });
  assert.equal(await leftOfFirst(), first.left + 22);
  assert.deepEqual(await call('canvas_history', { action: 'redo' }), { action: 'redo', steps: 0 }, 'nothing left to redo');
  assert.deepEqual(await call('canvas_history', { action: 'sideways' }), { action: 'sideways', steps: 1 });
  assert.equal(await leftOfFirst(), first.left + 21, 'the last move is undone');
  await call('canvas_history', { action: 'redo' });
});

test('set view: zoom bounds, reset before zoom, paper', async () => {
  assert.equal((await call('canvas_set_view', { zoom: 20 })).viewport.zoom, 8);
  assert.equal((await call('canvas_set_view', { zoom: 0.01 })).viewport.zoom, 0.1);
  assert.deepEqual((await call('canvas_set_view', { reset_zoom: true, zoom: 2 })).viewport, { zoom: 1, x: 0, y: 0 });
  const slate = await call('canvas_set_view', { background: 'slate', fit_content: true });
  assert.equal(slate.background, 'slate');
  assert.ok(slate.viewport.zoom > 0.1 && slate.viewport.zoom <= 4);
});

test('delete by ids ignores unknown ones; clear all counts and is undone by Ctrl+Z', async () => {
  const { elements } = await call('canvas_get_state');
  assert.deepEqual(await call('canvas_delete_elements', { ids: [elements[1].id, 'nope'] }), { deletedCount: 1 });
  assert.equal((await call('canvas_get_state')).count, elements.length - 1);
  assert.deepEqual(await call('canvas_delete_elements', { clear_all: true }), { cleared: elements.length - 1 });
  assert.equal((await call('canvas_get_state')).count, 0);

  await editor.app.pressKeys('ctrl+z');
  await waitFor(async () => (await call('canvas_get_state')).count === elements.length - 1, { what: 'Ctrl+Z to bring the drawing back' });
  assert.deepEqual(await call('canvas_delete_elements', { ids: [] }), { deletedCount: 0 });
});

test('file actions: save to a path, save in place, open, new', async () => {
  assert.deepEqual(await call('file_manage', { action: 'new' }).then((r) => [r.action, r.document.path]), ['new', null]);
  assert.deepEqual(await call('file_manage', { action: 'save' }), { error: '当前画稿尚未绑定磁盘路径，请传入 path（以 .quillary 结尾）直接保存' });
  await call('canvas_add_elements', { elements: [{ type: 'rectangle', left: 10, top: 20 }] });

  const path = join(editor.work, 'robot.quillary');
  const saved = await call('file_manage', { action: 'save', path: `  ${path} ` });
  assert.equal(saved.path, path);
  assert.deepEqual(saved.document, { name: 'robot', path });
  const file = JSON.parse(readFileSync(path, 'utf8'));
  assert.equal(file.json.objects.length, 1);
  assert.equal(file.json.objects[0].left, 10);

  await call('canvas_add_elements', { elements: [{ type: 'text', text: 'again' }] });
  assert.equal((await call('file_manage', { action: 'save' })).path, path);
  assert.equal(JSON.parse(readFileSync(path, 'utf8')).json.objects.length, 2);

  // The catalogue's description names the target "save_as_path"; it is honoured when "path" is absent.
  const copy = join(editor.work, 'copy.quillary');
  assert.equal((await call('file_manage', { action: 'save', save_as_path: copy })).path, copy);
  assert.notEqual(JSON.parse(readFileSync(copy, 'utf8')).documentId, file.documentId);

  await call('file_manage', { action: 'new' });
  const opened = await call('file_manage', { action: 'open', path });
  assert.deepEqual([opened.opened, opened.document.path], [true, path]);
  assert.equal((await call('canvas_get_state')).count, 2);
  assert.ok((await pageState(editor.app)).tabs.includes('robot'));
});

test('displays are listed with their index; show status without a show', async () => {
  const { displays } = await call('live_list_displays');
  assert.ok(displays.length >= 1);
  displays.forEach((d, i) => assert.equal(d.index, i));
  assert.deepEqual(await call('live_control'), { active: false, paused: false, mode: null, invitation: null });
});

test('live_control starts, pauses, resumes and stops a local show through the show controller', async () => {
  assert.deepEqual(await call('live_control', { action: 'start', mode: 'local' }), { active: true, paused: false, mode: 'local', invitation: null });
  assert.equal(await editor.app.driver.executeScript('return document.getElementById("present").classList.contains("live")'), true);
  assert.equal((await call('live_control', { action: 'pause' })).paused, true);
  assert.equal((await call('live_control', { action: 'resume' })).paused, false);
  assert.deepEqual(await call('live_control', { action: 'stop' }), { active: false, paused: false, mode: null, invitation: null });
  assert.deepEqual(await editor.app.invoke('show_stats'), { ok: true, value: null });
});
