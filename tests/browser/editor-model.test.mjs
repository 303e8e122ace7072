// Random sequences of what a user and an assistant do to drawings — tool edits, drags, clicks,
// undo and redo, new tabs, tab switches, saves, renames, automatic saves and failing writes — run against
// the built editor page, and after every step compared with a simple model of the documents:
// no acknowledged edit is lost, no file holds another drawing's content, redo is there exactly
// when the model says so, and no failed save is reported as done.
//
// QUILLARY_MODEL_RUNS and QUILLARY_MODEL_STEPS make the run longer (make test keeps it short).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import fc from 'fast-check';
import { pause, tool } from './lib/drawings.mjs';
import { openEditorPage } from './lib/editor-page.mjs';

const RUNS = Number(process.env.QUILLARY_MODEL_RUNS ?? 3);
const STEPS = Number(process.env.QUILLARY_MODEL_STEPS ?? 20);
const MAX_TABS = 5;

/** The real side: the page, and a scripted disk whose next write can be made to fail. */
async function openReal() {
  const files = new Map(); // path → every text written there, oldest first
  const real = { failNext: false, files, steps: 0 };
  const write = (path, text) => {
    if (real.failNext) {
      real.failNext = false;
      throw 'No space left on device';
    }
    files.set(path, [...(files.get(path) ?? []), JSON.parse(text)]);
    return { path, stamp: `stamp-${files.get(path).length}` };
  };
  real.editor = await openEditorPage({
    commands: {
      save_file: ({ path, text }) => {
        if (!path) throw 'no dialogs in this test';
        return write(path, text);
      },
      save_file_to_path: ({ path, text }) => write(path, text),
      rename_drawing: ({ path, newName }) => {
        const renamed = `/drawings/${newName}.quillary`;
        files.set(renamed, files.get(path) ?? []);
        files.delete(path);
        return renamed;
      },
    },
  });
  return real;
}

/** The model: the tabs in order, each with its content (rectangle ids), history and file. */
function newDoc() {
  return { content: [], undo: [], redo: [], path: null };
}

function freshModel() {
  return { tabs: [newDoc()], active: 0, owner: new Map(), saves: 0 };
}

const activeDoc = (model) => model.tabs[model.active];

async function state(real) {
  const reply = await tool(real.editor, 'canvas_get_state');
  assert.equal(reply.ok, true, reply.error);
  return reply.result;
}

/** Checked after every step. */
async function checkInvariants(model, real) {
  real.steps += 1;
  const { elements } = await state(real);
  assert.deepEqual(elements.map((e) => e.id), activeDoc(model).content, 'the drawing shown holds every acknowledged edit');
  for (const [path, writes] of real.files) {
    const doc = model.tabs.find((d) => d.path === path);
    for (const written of writes) {
      for (const object of written.json.objects) {
        const owner = model.owner.get(object.sketchloomId);
        assert.equal(owner, doc, `${path} holds only its own drawing's objects`);
      }
    }
  }
}

/** Edits change the content and are one undo step; they empty the redo list. */
function edited(doc, content) {
  doc.undo.push(doc.content);
  doc.redo = [];
  doc.content = content;
}

class AddRect {
  constructor(left, top) {
    [this.left, this.top] = [left, top];
  }
  check = () => true;
  async run(model, real) {
    const reply = await tool(real.editor, 'canvas_add_elements', { elements: [{ type: 'rectangle', left: this.left, top: this.top, width: 60, height: 40 }] });
    assert.equal(reply.ok, true, reply.error);
    const doc = activeDoc(model);
    const id = reply.result.added[0].id;
    model.owner.set(id, doc);
    edited(doc, [...doc.content, id]);
    await checkInvariants(model, real);
  }
  toString = () => `add(${this.left},${this.top})`;
}

class DeleteRect {
  constructor(pick) {
    this.pick = pick;
  }
  check = (model) => activeDoc(model).content.length > 0;
  async run(model, real) {
    const doc = activeDoc(model);
    const id = doc.content[this.pick % doc.content.length];
    const reply = await tool(real.editor, 'canvas_delete_elements', { ids: [id] });
    assert.deepEqual(reply.result, { deletedCount: 1 });
    edited(doc, doc.content.filter((other) => other !== id));
    await checkInvariants(model, real);
  }
  toString = () => `delete(${this.pick})`;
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

class History {
  constructor(action, steps) {
    [this.action, this.steps] = [action, steps];
  }
  check = () => true;
  async run(model, real) {
    const doc = activeDoc(model);
    const [from, to] = this.action === 'undo' ? [doc.undo, doc.redo] : [doc.redo, doc.undo];
    let expected = 0;
    while (expected < this.steps && from.length) {
      to.push(doc.content);
      doc.content = from.pop();
      expected += 1;
    }
    const reply = await tool(real.editor, 'canvas_history', { action: this.action, steps: this.steps });
    assert.deepEqual(reply.result, { action: this.action, steps: expected }, `${this.action} is there exactly when the model has it`);
    await checkInvariants(model, real);
  }
  toString = () => `${this.action}(${this.steps})`;
}

class NewTab {
  check = (model) => model.tabs.length < MAX_TABS;
  async run(model, real) {
    const reply = await tool(real.editor, 'file_manage', { action: 'new' });
    assert.equal(reply.ok, true, reply.error);
    model.tabs.push(newDoc());
    model.active = model.tabs.length - 1;
    await checkInvariants(model, real);
  }
  toString = () => 'new';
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
    const doc = activeDoc(model);
    real.failNext = this.failing;
    const path = doc.path ?? `/drawings/d${++model.saves}.quillary`;
    const reply = await tool(real.editor, 'file_manage', doc.path ? { action: 'save' } : { action: 'save', path });
    real.failNext = false;
    if (reply.ok) {
      assert.equal(reply.result.path, path);
      doc.path = path;
      const last = real.files.get(path)?.at(-1);
      assert.ok(last, 'a save reported as done wrote the file');
      assert.deepEqual(last.json.objects.map((o) => o.sketchloomId), doc.content, 'the file holds the drawing as it is');
    } else {
      assert.ok(this.failing, `an unexpected failure: ${reply.error}`);
    }
    await checkInvariants(model, real);
  }
  toString = () => (this.failing ? 'save(failing)' : 'save');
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
    real.failNext = this.failing;
    await pause(600);
    await real.editor.idle();
    real.failNext = false;
    await checkInvariants(model, real);
  }
  toString = () => (this.failing ? 'autosave(failing)' : 'autosave');
}

const commands = [
  fc.tuple(fc.integer({ min: 60, max: 500 }), fc.integer({ min: 60, max: 350 })).map(([l, t]) => new AddRect(l, t)),
  fc.nat(9).map((pick) => new DeleteRect(pick)),
  fc.constant(new DragRect()),
  fc.tuple(fc.nat(9), fc.boolean()).map(([pick, empty]) => new Click(pick, empty)),
  fc.tuple(fc.constantFrom('undo', 'redo'), fc.integer({ min: 1, max: 3 })).map(([action, steps]) => new History(action, steps)),
  fc.constant(new NewTab()),
  fc.constant(new NextTab()),
  fc.boolean().map((failing) => new Save(failing)),
  fc.boolean().map((failing) => new AutosaveTick(failing)),
  fc.constant(new Rename()),
];

test(`model-based: ${RUNS} random sequences of up to ${STEPS} steps keep every drawing whole`, { timeout: 3_600_000 }, async () => {
  let sequences = 0;
  let steps = 0;
  await fc.assert(
    fc.asyncProperty(fc.commands(commands, { maxCommands: STEPS, size: 'max' }), async (sequence) => {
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
