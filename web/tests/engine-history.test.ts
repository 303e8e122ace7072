/// <reference types="node" />
// The undo history's bookkeeping without a canvas: states are plain strings here.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { History, UNDO_LIMIT } from '../src/engine/history';

const strings = () => new History<string>((a, b) => a === b);

/** Plays edits on a history the way the engine does: record the state, then change it. */
function edit(history: History<string>, from: string, to: string): string {
  history.record(from);
  return to;
}

test('undo walks back through edits and redo forward again', () => {
  const history = strings();
  let state = edit(history, 'a', 'b');
  state = edit(history, state, 'c');
  assert.equal(history.undo(state), 'b');
  assert.equal(history.undo('b'), 'a');
  assert.equal(history.undo('a'), null);
  assert.equal(history.redo('a'), 'b');
  assert.equal(history.redo('b'), 'c');
  assert.equal(history.redo('c'), null);
});

test('a new edit empties redo; a repeated state is stored once', () => {
  const history = strings();
  history.record('a');
  history.record('a');
  assert.deepEqual(history.depth, { undo: 1, redo: 0 });
  assert.equal(history.undo('b'), 'a');
  history.record('a');
  assert.deepEqual(history.depth, { undo: 1, redo: 0 });
});

test(`${UNDO_LIMIT + 1} edits keep ${UNDO_LIMIT} steps; the first can no longer be undone`, () => {
  const history = strings();
  let state = 's0';
  for (let i = 1; i <= UNDO_LIMIT + 1; i++) state = edit(history, state, `s${i}`);
  const reached: string[] = [];
  for (let back = history.undo(state); back !== null; back = history.undo(back)) reached.push(back);
  assert.equal(reached.length, UNDO_LIMIT);
  assert.equal(reached.at(-1), 's1');
});

test('an edit that changed nothing does not make undo look dead', () => {
  const history = strings();
  const state = edit(history, 'a', 'b');
  history.record(state); // e.g. a click with the pen that drew nothing
  assert.equal(history.undo(state), 'a');
  assert.equal(history.redo('a'), 'b');
});

test('clear forgets both directions', () => {
  const history = strings();
  history.record('a');
  history.undo('b');
  history.record('c');
  history.clear();
  assert.equal(history.undo('d'), null);
  assert.equal(history.redo('d'), null);
});
