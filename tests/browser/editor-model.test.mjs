// Random sequences of what a user and an assistant do to drawings — tool edits, drags, clicks,
// undo and redo, new tabs, tab switches and closes (saving, discarding or cancelling), saves,
// renames, automatic saves, failing writes and files changed on disk by another program — run
// against the built editor page, and after every step compared with a simple model of the
// documents: no acknowledged edit is lost, no file holds another drawing's content, a file changed
// on disk is never silently overwritten, redo is there exactly when the model says so, every
// changed drawing has a recovery draft of its own and no other drawing has one, and no failed save
// is reported as done.
//
// QUILLARY_MODEL_RUNS and QUILLARY_MODEL_STEPS make the run longer (make test keeps it short).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import fc from 'fast-check';
import { pause, tool } from './lib/drawings.mjs';
import {
  activeDoc, checkDrafts, checkTabs, checkWritten, edited, freshModel, ids, resolvePending,
} from './lib/document-model.mjs';
import { AddRect, ExternalChange, sharedCommands } from './lib/model-steps.mjs';
import { openEditorPage } from './lib/editor-page.mjs';

const RUNS = Number(process.env.QUILLARY_MODEL_RUNS ?? 3);
const STEPS = Number(process.env.QUILLARY_MODEL_STEPS ?? 20);
const MAX_TABS = 5;

const CONFLICT = '磁盘版本已更改，请另存副本';
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;

/**
 * The real side: the page, a scripted disk with stamps (a save holding an old stamp is refused, as
 * the native store does) whose writes can be made to fail, a save dialog that picks `dialogPath`,
 * and the native draft store.
 */
async function openReal() {
  const files = new Map(); // path → every version written there, oldest first: {doc, stamp, external}
  let stamps = 0;
  const real = { failing: null, dialogPath: null, files, drafts: new Map(), steps: 0 };
  const put = (path, doc, external = false) => {
    files.set(path, [...(files.get(path) ?? []), { doc, stamp: `stamp-${++stamps}`, external }]);
    return { path, stamp: files.get(path).at(-1).stamp };
  };
  const write = (path, text, stamp) => {
    if (real.failing === 'all' || real.failing === path) throw 'No space left on device';
    if (stamp !== undefined && files.get(path)?.at(-1).stamp !== stamp) throw CONFLICT;
    return put(path, JSON.parse(text));
  };
  /** Another program rewrites a drawing's file. */
  real.external = (path) => put(path, { version: 4, json: { objects: [] }, background: 'kraft', updatedAt: 1 }, true);
  real.call = (name, args) => tool(real.editor, name, args);
  real.check = (model, options) => checkInvariants(model, real, options);
  real.settle = (model) => settle(model, real);
  real.editor = await openEditorPage({
    commands: {
      save_file: ({ path, stamp, text }) => {
        if (path) return write(path, text, stamp);
        return real.dialogPath ? write(real.dialogPath, text) : null;
      },
      save_file_to_path: ({ path, text }) => write(path, text),
      rename_drawing: ({ path, newName }) => {
        const renamed = `/drawings/${newName}.quillary`;
        files.set(renamed, files.get(path) ?? []);
        files.delete(path);
        return renamed;
      },
      recovery: ({ id, name, text }) => {
        assert.match(id ?? '', UUID, 'every draft is a drawing\'s own');
        if (typeof text !== 'string') return real.drafts.get(id) ?? null;
        // With a name, the text is the drawing itself (the native side wraps the two).
        if (text) real.drafts.set(id, JSON.parse(typeof name === 'string' ? text : JSON.parse(text).text));
        else real.drafts.delete(id);
        return null;
      },
      recovery_drafts: () => [],
    },
  });
  return real;
}

const fileIds = (real) => (path) => ids(real.files.get(path).at(-1).doc);

async function state(real) {
  const reply = await tool(real.editor, 'canvas_get_state');
  assert.equal(reply.ok, true, reply.error);
  return reply.result;
}

/** What the tab strip shows of each drawing: changed, automatic saving blocked, active. */
const shownTabs = (real) =>
  real.editor.page.$$eval('#tab-list .tab-canvas', (tabs) =>
    tabs.map((tab) => ({ dirty: tab.classList.contains('dirty'), blocked: tab.classList.contains('error'), active: tab.classList.contains('active') })));

/** Waits for every automatic save the model has open, then learns how they ended. */
async function settle(model, real) {
  if (!model.tabs.some((doc) => doc.pending)) return;
  await pause(600);
  await real.editor.idle();
  resolvePending(model, await shownTabs(real), fileIds(real), { settled: true });
}

/** Checked after every step. */
async function checkInvariants(model, real, { settled = false } = {}) {
  real.steps += 1;
  const { elements } = await state(real);
  assert.deepEqual(elements.map((e) => e.id), activeDoc(model).content, 'the drawing shown holds every acknowledged edit');
  const shown = await shownTabs(real);
  resolvePending(model, shown, fileIds(real), { settled });
  checkTabs(model, shown);
  for (const [path, writes] of real.files) {
    for (const written of writes.filter((w) => !w.external)) checkWritten(model, path, written.doc);
    if (model.tabs.find((d) => d.path === path)?.conflict) assert.ok(writes.at(-1).external, `${path}, changed on disk, is never silently overwritten`);
  }
  checkDrafts(model, [...real.drafts.values()], settled);
}

/** Where a rectangle's centre is on the page, from its summary and the view. */
async function screenCentre(real, id) {
  const { elements, document } = await state(real);
  const element = elements.find((e) => e.id === id);
  const box = await real.editor.page.locator('#paper .upper-canvas').boundingBox();
  const { zoom, x, y } = document.viewport;
  return [box.x + (element.left + element.width / 2) * zoom + x, box.y + (element.top + element.height / 2) * zoom + y];
}

class DragRect {
  check = (model) => activeDoc(model).content.length > 0;
  async run(model, real) {
    const doc = activeDoc(model);
    const { page } = real.editor;
    // The topmost rectangle under its centre moves: pick the last one, which lies above the others.
    const [cx, cy] = await screenCentre(real, doc.content.at(-1));
    await page.keyboard.press('v');
    await page.mouse.move(cx, cy);
    await page.mouse.down();
    for (let i = 1; i <= 5; i += 1) await page.mouse.move(cx + i * 6, cy + i * 3);
    await page.mouse.up();
    edited(doc, doc.content);
    await checkInvariants(model, real);
  }
  toString = () => 'drag';
}

class Click {
  constructor(pick, empty) {
    [this.pick, this.empty] = [pick, empty];
  }
  check = () => true;
  async run(model, real) {
    const doc = activeDoc(model);
    const { page } = real.editor;
    await page.keyboard.press('v');
    const box = await page.locator('#paper .upper-canvas').boundingBox();
    const [x, y] = this.empty || !doc.content.length ? [box.x + box.width - 20, box.y + box.height - 20] : await screenCentre(real, doc.content.at(-1));
    await page.mouse.click(x, y);
    await page.mouse.click(box.x + box.width - 20, box.y + box.height - 20);
    await checkInvariants(model, real);
  }
  toString = () => `click(${this.empty ? 'paper' : 'object'})`;
}

class NextTab {
  check = (model) => model.tabs.length > 1;
  async run(model, real) {
    await real.editor.emit('file-menu', 'next-tab');
    await real.editor.idle();
    // A drawing comes back from its snapshot: its undo history starts afresh.
    for (const doc of [activeDoc(model)]) [doc.undo, doc.redo] = [[], []];
    model.active = (model.active + 1) % model.tabs.length;
    const shown = activeDoc(model);
    [shown.undo, shown.redo] = [[], []];
    await checkInvariants(model, real);
  }
  toString = () => 'next-tab';
}

class Save {
  constructor(failing) {
    this.failing = failing;
  }
  check = () => true;
  async run(model, real) {
    await settle(model, real);
    const doc = activeDoc(model);
    const path = doc.path ?? `/drawings/d${++model.saves}.quillary`;
    const before = real.files.get(path)?.length ?? 0;
    real.failing = this.failing ? path : null;
    const reply = await tool(real.editor, 'file_manage', doc.path ? { action: 'save' } : { action: 'save', path });
    real.failing = null;
    const writes = real.files.get(path) ?? [];
    if (doc.path && !doc.dirty) {
      // Nothing changed since it was saved: nothing is written, not even over a file changed on disk.
      assert.equal(reply.ok, true, reply.error);
      assert.equal(writes.length, before, 'an unchanged drawing is not written again');
    } else if (doc.conflict || this.failing) {
      assert.equal(reply.ok, false, 'a save that could not write is reported as failed');
      if (doc.conflict && !this.failing) assert.match(reply.error, new RegExp(CONFLICT));
      assert.equal(writes.length, before, 'nothing was written');
      // An untitled drawing saved to a new place by a tool keeps saving automatically (it has nothing to save to).
      if (doc.path) doc.blocked = true;
    } else {
      assert.equal(reply.ok, true, `an unexpected failure: ${reply.error}`);
      assert.equal(reply.result.path, path);
      assert.equal(writes.length, before + 1, 'a save reported as done wrote the file');
      assert.deepEqual(ids(writes.at(-1).doc), doc.content, 'the file holds the drawing as it is');
      Object.assign(doc, { path, dirty: false, blocked: false });
    }
    await checkInvariants(model, real);
  }
  toString = () => (this.failing ? 'save(failing)' : 'save');
}

/** The active tab is closed; a changed drawing is asked about and answered with Save, Don't Save or Cancel. */
class CloseTab {
  constructor(answer) {
    this.answer = answer;
  }
  check = (model) => model.tabs.length > 1;
  async run(model, real) {
    await settle(model, real);
    const doc = activeDoc(model);
    const { page } = real.editor;
    // Saving from the question writes a copy through the dialog when the drawing has no file of its
    // own or automatic saving is blocked; else it saves in place (refused when the file changed on disk).
    const copy = !doc.path || doc.blocked;
    const target = copy ? `/drawings/d${++model.saves}.quillary` : doc.path;
    const before = real.files.get(target)?.length ?? 0;
    real.dialogPath = target;
    await real.editor.emit('file-menu', 'close-tab');
    if (doc.dirty) {
      await page.locator('#unsaved-dialog[open]').waitFor();
      await page.locator(`#unsaved-${this.answer}`).click();
    }
    await real.editor.idle();
    real.dialogPath = null;
    const refused = doc.dirty && (this.answer === 'cancel' || (this.answer === 'save' && !copy && doc.conflict));
    if (refused) {
      if (this.answer === 'save') doc.blocked = true;
      assert.equal(real.files.get(target)?.length ?? 0, before, 'nothing was written');
    } else {
      if (doc.dirty && this.answer === 'save') {
        const writes = real.files.get(target);
        assert.equal(writes.length, before + 1, 'the drawing was saved before its tab closed');
        assert.deepEqual(ids(writes.at(-1).doc), doc.content, 'the file holds the drawing as it is');
      }
      model.tabs.splice(model.active, 1);
      model.active = Math.min(model.active, model.tabs.length - 1);
      // The drawing shown next comes back from its snapshot: its undo history starts afresh.
      Object.assign(activeDoc(model), { undo: [], redo: [] });
    }
    await checkInvariants(model, real);
  }
  toString = () => `close(${this.answer})`;
}

class Rename {
  check = (model) => activeDoc(model).path !== null;
  async run(model, real) {
    const doc = activeDoc(model);
    const name = `r${++model.saves}`;
    const { page } = real.editor;
    await page.locator('#filename').dblclick();
    await page.locator('#filename-input').fill(name);
    await page.keyboard.press('Enter');
    await real.editor.idle();
    doc.path = `/drawings/${name}.quillary`;
    await page.waitForFunction((title) => document.title.startsWith(title), name);
    await checkInvariants(model, real);
  }
  toString = () => 'rename';
}

class AutosaveTick {
  constructor(failing) {
    this.failing = failing;
  }
  check = () => true;
  async run(model, real) {
    real.failing = this.failing ? 'all' : null;
    await pause(600);
    await real.editor.idle();
    real.failing = null;
    resolvePending(model, await shownTabs(real), fileIds(real), { settled: true, failing: this.failing });
    await checkInvariants(model, real, { settled: true });
  }
  toString = () => (this.failing ? 'autosave(failing)' : 'autosave');
}

const commands = [
  ...sharedCommands(MAX_TABS),
  fc.constant(new DragRect()),
  fc.tuple(fc.nat(9), fc.boolean()).map(([pick, empty]) => new Click(pick, empty)),
  fc.constant(new NextTab()),
  fc.boolean().map((failing) => new Save(failing)),
  fc.boolean().map((failing) => new AutosaveTick(failing)),
  fc.constant(new Rename()),
  fc.constantFrom('save', 'discard', 'cancel').map((answer) => new CloseTab(answer)),
];

test(`model-based: ${RUNS} random sequences of up to ${STEPS} steps keep every drawing whole`, { timeout: 3_600_000 }, async () => {
  let sequences = 0;
  let steps = 0;
  await fc.assert(
    // Sequences of at least half the length: a bounded run still goes somewhere (steps that do not
    // apply where they fall are skipped).
    fc.asyncProperty(fc.array(fc.oneof(...commands), { minLength: Math.ceil(STEPS / 2), maxLength: STEPS }), async (sequence) => {
      const real = await openReal();
      try {
        sequences += 1;
        await fc.asyncModelRun(() => ({ model: freshModel(), real }), sequence);
        steps += real.steps;
      } finally {
        await real.editor.close();
      }
    }),
    { numRuns: RUNS, endOnFailure: process.env.QUILLARY_MODEL_SHRINK !== '1', includeErrorInReport: true },
  );
  console.log(`model-based: ${sequences} sequences, ${steps} steps`);
});

/** Runs one fixed sequence against a fresh page, as the random runs do. */
async function runSequence(sequence) {
  const real = await openReal();
  try {
    await fc.asyncModelRun(() => ({ model: freshModel(), real }), sequence);
  } finally {
    await real.editor.close();
  }
}

test('a drawing whose automatic save is refused because its file changed on disk shows the failure on its tab', async () => {
  await runSequence([new AddRect(351, 169), new DragRect(), new Save(false), new ExternalChange(0), new AddRect(74, 179), new Save(true)]);
});
