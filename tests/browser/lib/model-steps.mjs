// The model-based runs' steps that the page's run and the application's share. The real side
// gives `call(tool, args)`, answering {ok, result} or {error}; `check(model)`, comparing it with the
// model after the step; `settle(model)`, waiting for the automatic saves the model has open; and
// `external(path)`, another program rewriting a drawing's file.
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { activeDoc, edited, historyStep, newDoc } from './document-model.mjs';

export class AddRect {
  constructor(left, top) {
    [this.left, this.top] = [left, top];
  }
  check = () => true;
  async run(model, real) {
    const reply = await real.call('canvas_add_elements', { elements: [{ type: 'rectangle', left: this.left, top: this.top, width: 60, height: 40 }] });
    assert.equal(reply.ok, true, reply.error);
    const doc = activeDoc(model);
    const id = reply.result.added[0].id;
    model.owner.set(id, doc);
    edited(doc, [...doc.content, id]);
    await real.check(model);
  }
  toString = () => `add(${this.left},${this.top})`;
}

export class DeleteRect {
  constructor(pick) {
    this.pick = pick;
  }
  check = (model) => activeDoc(model).content.length > 0;
  async run(model, real) {
    const doc = activeDoc(model);
    const id = doc.content[this.pick % doc.content.length];
    const reply = await real.call('canvas_delete_elements', { ids: [id] });
    assert.deepEqual(reply.result, { deletedCount: 1 });
    edited(doc, doc.content.filter((other) => other !== id));
    await real.check(model);
  }
  toString = () => `delete(${this.pick})`;
}

export class History {
  constructor(action, steps) {
    [this.action, this.steps] = [action, steps];
  }
  check = () => true;
  async run(model, real) {
    const expected = historyStep(activeDoc(model), this.action, this.steps);
    const reply = await real.call('canvas_history', { action: this.action, steps: this.steps });
    assert.deepEqual(reply.result, { action: this.action, steps: expected }, `${this.action} is there exactly when the model has it`);
    await real.check(model);
  }
  toString = () => `${this.action}(${this.steps})`;
}

export class NewTab {
  constructor(maxTabs) {
    this.maxTabs = maxTabs;
  }
  check = (model) => model.tabs.length < this.maxTabs;
  async run(model, real) {
    const reply = await real.call('file_manage', { action: 'new' });
    assert.equal(reply.ok, true, reply.error);
    model.tabs.push(newDoc());
    model.active = model.tabs.length - 1;
    await real.check(model);
  }
  toString = () => 'new';
}

/** Another program rewrites the file of one of the open drawings. */
export class ExternalChange {
  constructor(pick) {
    this.pick = pick;
  }
  check = (model) => model.tabs.some((doc) => doc.path);
  async run(model, real) {
    await real.settle(model);
    const bound = model.tabs.filter((doc) => doc.path);
    const doc = bound[this.pick % bound.length];
    real.external(doc.path);
    doc.conflict = true;
    await real.check(model);
  }
  toString = () => `external(${this.pick})`;
}

/** The arbitraries of the steps above, with at most `maxTabs` drawing tabs open. */
export const sharedCommands = (maxTabs) => [
  fc.tuple(fc.integer({ min: 60, max: 500 }), fc.integer({ min: 60, max: 350 })).map(([l, t]) => new AddRect(l, t)),
  fc.nat(9).map((pick) => new DeleteRect(pick)),
  fc.tuple(fc.constantFrom('undo', 'redo'), fc.integer({ min: 1, max: 3 })).map(([action, steps]) => new History(action, steps)),
  fc.constant(new NewTab(maxTabs)),
  fc.nat(4).map((pick) => new ExternalChange(pick)),
];
