// The model of open drawings behind the model-based tests (the editor page in Chromium and the
// real application): what a user should see of each drawing, and the checks of it against what
// the real side shows and stores.
import assert from 'node:assert/strict';

/** One drawing: its content (object ids), history, file and save state. */
export function newDoc() {
  // dirty: changed since its last save; pending: an automatic save may be waiting or running;
  // blocked: a save failed, so automatic saving is off; conflict: the file was changed on disk.
  return { content: [], undo: [], redo: [], path: null, dirty: false, pending: false, blocked: false, conflict: false };
}

/** The tabs in order (one untitled drawing at first), the active one, and which drawing made each object. */
export function freshModel() {
  return { tabs: [newDoc()], active: 0, owner: new Map(), saves: 0 };
}

export const activeDoc = (model) => model.tabs[model.active];

/** The object ids of a stored drawing. */
export const ids = (doc) => doc.json.objects.map((o) => o.sketchloomId);

/** A committed change: the drawing is changed and its automatic save is scheduled. */
export function changed(doc) {
  Object.assign(doc, { dirty: true, pending: true });
}

/** Edits change the content and are one undo step; they empty the redo list. */
export function edited(doc, content) {
  doc.undo.push(doc.content);
  doc.redo = [];
  doc.content = content;
  changed(doc);
}

/** Undo or redo up to `steps` steps in the model; answers how many there were. */
export function historyStep(doc, action, steps) {
  const [from, to] = action === 'undo' ? [doc.undo, doc.redo] : [doc.redo, doc.undo];
  let done = 0;
  while (done < steps && from.length) {
    to.push(doc.content);
    doc.content = from.pop();
    done += 1;
  }
  if (done) changed(doc);
  return done;
}

/**
 * Learns how the automatic saves the model left open ended, from the tab strip (`shown`: per tab
 * {dirty, blocked}): each one either has not run yet, wrote the drawing as it is (`fileIds(path)`
 * reads what its file holds), or failed (only when the file changed on disk or writes were
 * failing). With `settled`, every one of them has run.
 */
export function resolvePending(model, shown, fileIds, { settled = false, failing = false } = {}) {
  model.tabs.forEach((doc, index) => {
    const tab = shown[index];
    if (!doc.pending) return;
    if (!doc.path || doc.blocked) {
      doc.pending = !settled;
      return;
    }
    if (!tab.dirty) {
      assert.ok(!doc.conflict, 'a drawing changed on disk is never saved over it');
      assert.deepEqual(fileIds(doc.path), doc.content, 'an automatic save wrote the drawing as it is');
      Object.assign(doc, { dirty: false, pending: false });
    } else if (tab.blocked) {
      assert.ok(doc.conflict || failing, 'an automatic save failed only when writing could not succeed');
      Object.assign(doc, { blocked: true, pending: false });
    } else {
      assert.ok(!settled, 'every automatic save has run');
    }
  });
}

/** The tab strip shows each drawing, the active one, and which are changed or blocked, as the model has them. */
export function checkTabs(model, shown) {
  assert.equal(shown.length, model.tabs.length, 'one tab for each drawing');
  assert.equal(shown.findIndex((tab) => tab.active), model.active, 'the active tab');
  model.tabs.forEach((doc, index) => {
    assert.equal(shown[index].dirty, doc.dirty, `tab ${index} is marked changed exactly when it is`);
    assert.equal(shown[index].blocked, doc.blocked, `tab ${index} shows a failed save exactly when one failed`);
  });
}

/** A file written by the editor (not by another program) holds only its own drawing's objects. */
export function checkWritten(model, path, written) {
  const doc = model.tabs.find((d) => d.path === path);
  for (const id of ids(written)) {
    const owner = model.owner.get(id);
    if (model.tabs.includes(owner)) assert.equal(owner, doc, `${path} holds only its own drawing's objects`);
  }
}

/**
 * Every changed drawing has one draft of its own (once its automatic save ran: `settled`), and no
 * other drawing has one. `drafts` are the stored drafts' drawings.
 */
export function checkDrafts(model, drafts, settled) {
  const dirty = model.tabs.filter((doc) => doc.dirty);
  assert.ok(drafts.length <= dirty.length, `${drafts.length} drafts for ${dirty.length} changed drawings: none is left for a saved or discarded one`);
  const owners = drafts.map((draft) => ids(draft)).filter((list) => list.length).map((list) => {
    const owner = model.owner.get(list[0]);
    assert.ok(list.every((id) => model.owner.get(id) === owner), 'a draft holds one drawing');
    assert.ok(owner?.dirty && model.tabs.includes(owner), 'a draft belongs to an open, changed drawing');
    return owner;
  });
  assert.equal(new Set(owners).size, owners.length, 'each drawing has one draft');
  if (!settled) return;
  const sorted = (lists) => lists.map((list) => JSON.stringify(list)).sort();
  assert.deepEqual(sorted(drafts.map(ids)), sorted(dirty.map((doc) => doc.content)), 'each changed drawing has a draft holding it as it is');
}
