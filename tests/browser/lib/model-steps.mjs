// The model-based runs' steps that go through tool calls alone, shared by the page's run and the
// application's: `real.call(tool, args)` answers {ok, result} or {error}, and `real.check(model)`
// compares the real side with the model after the step.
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

/** The arbitraries of the steps above, with at most `maxTabs` drawing tabs open. */
export const toolCommands = (maxTabs) => [
  fc.tuple(fc.integer({ min: 60, max: 500 }), fc.integer({ min: 60, max: 350 })).map(([l, t]) => new AddRect(l, t)),
  fc.nat(9).map((pick) => new DeleteRect(pick)),
  fc.tuple(fc.constantFrom('undo', 'redo'), fc.integer({ min: 1, max: 3 })).map(([action, steps]) => new History(action, steps)),
  fc.constant(new NewTab(maxTabs)),
];
