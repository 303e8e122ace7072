// Drawings and a scripted disk for tests of the editor page (see editor-page.mjs), and a way to
// send it tool calls as the native bridge does.
import assert from 'node:assert/strict';

export const rect = (left, top = 100) => ({ type: 'Rect', version: '7.4.0', left, top, width: 60, height: 40, fill: '#88aa44', sketchloomKind: 'shape' });
export const drawing = (objects) => ({ version: 4, json: { version: '7.4.0', objects }, background: 'paper', updatedAt: 1 });
export const pause = (ms) => new Promise((r) => setTimeout(r, ms));
export const lefts = (doc) => doc.json.objects.map((o) => Math.round(o.left));
export const shapeLefts = (doc) => doc.json.objects.filter((o) => o.type === 'Rect').map((o) => Math.round(o.left));

/** A scripted disk: files to open by path, and every save recorded with the document it wrote. */
export function disk(files = {}) {
  const saved = [];
  const chosenOrder = Object.keys(files);
  let copies = 0;
  return {
    saved,
    files,
    commands: {
      // The system dialog (no path) picks the files in turn.
      open_file: ({ path }) => {
        const chosen = path ?? chosenOrder.shift();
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
export async function copyOfActive(editor, store) {
  const copies = () => store.saved.filter((s) => s.path.startsWith('/drawings/copy-'));
  const before = copies().length;
  await editor.emit('file-menu', 'save-as');
  for (let i = 0; i < 100 && copies().length === before; i += 1) await pause(50);
  await editor.idle();
  assert.equal(copies().length, before + 1, 'the drawing was saved');
  return copies().at(-1).doc;
}

let calls = 0;

/** Sends a tool call as "mcp-command" and waits for its reply: {ok, result, error}. */
export async function tool(editor, name, args = {}) {
  const id = `call-${++calls}`;
  await editor.emit('mcp-command', { id, tool: name, arguments: args });
  for (let i = 0; i < 200; i += 1) {
    const reply = editor.calls.find((c) => c.command === 'mcp_reply' && c.args.id === id);
    if (reply) return { ok: reply.args.ok, result: reply.args.result, error: reply.args.error };
    await pause(25);
  }
  throw new Error(`no reply to ${name}`);
}
