/// <reference types="node" />
// The selection's pure rules: stacking moves, snapping pair choice, paste copies with new ids and
// the object kinds that styling goes by.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { objectKind } from '../src/selection/kinds';
import { pasteRecords } from '../src/selection/paste-records';
import { type Box, guideFor, snapAxis } from '../src/selection/snapping';
import { type StackMove, restack } from '../src/selection/stacking';

describe('stacking moves', () => {
  // Orders are written bottom first; upper-case letters are selected, "l" is the label of "c".
  const cases: Array<[string, StackMove, string]> = [
    ['aBcD', 'front', 'acBD'],
    ['aBcD', 'back', 'BDac'],
    ['aBcD', 'forward', 'acBD'],
    ['ABcd', 'forward', 'cABd'],
    ['abCd', 'forward', 'abdC'],
    ['abcD', 'forward', 'abcD'],
    ['aBcD', 'backward', 'BaDc'],
    ['abCD', 'backward', 'aCDb'],
    ['Abcd', 'backward', 'Abcd'],
    ['aBclD', 'forward', 'aclBD'],
    ['Bacl', 'front', 'aclB'],
    ['acBl', 'back', 'Bacl'],
    ['aclB', 'backward', 'aBcl'],
  ];
  for (const [order, how, expected] of cases) {
    test(`${how} ${order} → ${expected}`, () => {
      const result = restack([...order], how, {
        selected: (item) => item === item.toUpperCase(),
        labelOf: (item) => (item === 'l' ? 'c' : undefined),
      });
      assert.equal(result.join(''), expected);
    });
  }
});

describe('snapping', () => {
  const box = (left: number, top: number, width = 40, height = 40): Box => ({ left, top, width, height });
  const target = box(100, 100);

  test('the closest pair within 6/zoom wins; farther ones do not snap', () => {
    const snap = snapAxis(box(105, 300), [target], 'x', 1, null);
    assert.deepEqual(snap, { delta: -5, at: 100, pair: { candidate: 0, anchor: 0, line: 0 } });
    assert.equal(snapAxis(box(107, 300), [target], 'x', 1, null), null);
    assert.equal(snapAxis(box(102.5, 300), [target], 'x', 2, null)?.delta, -2.5, 'within 6/2 at zoom 2');
    assert.equal(snapAxis(box(103.5, 300), [target], 'x', 2, null), null);
  });

  test('centres and ends match too, the smallest distance first', () => {
    const snap = snapAxis(box(101, 300, 36), [target, box(139, 0, 2)], 'x', 1, null);
    // Ends: 137 vs 140 (target end) is 3; centres 119 vs 120 is 1; start 101 vs 100 is 1 (first found wins ties).
    assert.equal(snap?.delta, -1);
  });

  test('the previous pair stays while within 10/zoom even when another is closer', () => {
    const other = box(112, 0, 2);
    const first = snapAxis(box(104, 300), [target, other], 'x', 1, null);
    assert.deepEqual(first?.pair, { candidate: 0, anchor: 0, line: 0 });
    const sticky = snapAxis(box(109, 300), [target, other], 'x', 1, first?.pair ?? null);
    assert.deepEqual([sticky?.pair, sticky?.delta], [{ candidate: 0, anchor: 0, line: 0 }, -9]);
    const freed = snapAxis(box(111, 300), [target, other], 'x', 1, first?.pair ?? null);
    assert.equal(freed?.pair.candidate, 1, 'past 10 units the closest pair takes over');
    assert.equal(snapAxis(box(104.5, 300), [target], 'x', 2, first?.pair ?? null)?.delta, -4.5, 'within 10/2 at zoom 2');
    assert.equal(snapAxis(box(105.5, 300), [target], 'x', 2, first?.pair ?? null), null);
  });

  test('a guide spans both boxes plus 12/zoom at the snapped coordinate', () => {
    assert.deepEqual(guideFor('x', 100, box(100, 300), target, 2), { axis: 'x', at: 100, from: 94, to: 346 });
    assert.deepEqual(guideFor('y', 100, box(0, 100, 10, 10), target, 1), { axis: 'y', at: 100, from: -12, to: 152 });
  });
});

describe('paste copies', () => {
  const ids = ['n1', 'n2', 'n3', 'n4', 'n5', 'n6'];
  const counter = () => {
    let i = 0;
    return () => ids[i++] ?? `n${i}`;
  };
  const records = [
    { type: 'Group', sketchloomId: 'root', left: 0, top: 0, sketchloomMindTopic: { parentId: null, order: 0 }, objects: [{ type: 'Rect', sketchloomId: 'body' }] },
    { type: 'Group', sketchloomId: 'child', left: 200, top: 0, sketchloomMindTopic: { parentId: 'root', order: 0 } },
    { type: 'Group', sketchloomId: 'orphan', left: 200, top: 90, sketchloomMindTopic: { parentId: 'elsewhere', order: 1 } },
    {
      type: 'Path', sketchloomId: 'wire', left: 5, top: 5,
      sketchloomConnection: { start: { x: 10, y: 10, nodeId: 'root', anchor: 1 }, end: { x: 50, y: 50, nodeId: 'outside', anchor: 3 }, arrow: true },
    },
    { type: 'Textbox', sketchloomId: 'label', sketchloomConnectionLabel: 'wire', left: 30, top: 30 },
    { type: 'Textbox', sketchloomId: 'stray', sketchloomConnectionLabel: 'gone', left: 30, top: 30 },
  ];

  test('new ids, references inside the copy follow, references outside are dropped', () => {
    const [root, child, orphan, wire, label, ...rest] = pasteRecords(records, 20, counter()) as Array<Record<string, any>>;
    assert.deepEqual([root?.sketchloomId, child?.sketchloomId, orphan?.sketchloomId, wire?.sketchloomId, label?.sketchloomId], ids.slice(0, 5));
    assert.equal(rest.length, 0, 'a label whose connector is not copied is left out');
    assert.equal(root?.objects[0].sketchloomId, undefined, 'children get fresh ids when added');
    assert.equal(child?.sketchloomMindTopic.parentId, 'n1');
    assert.equal(orphan?.sketchloomMindTopic.parentId, null, 'a parent outside the copy makes a root');
    assert.deepEqual(wire?.sketchloomConnection.start, { x: 30, y: 30, nodeId: 'n1', anchor: 1 });
    assert.deepEqual(wire?.sketchloomConnection.end, { x: 70, y: 70 }, 'an end bound outside the copy becomes free');
    assert.equal(label?.sketchloomConnectionLabel, 'n4');
  });

  test('every copy is shifted by the offset and the originals stay untouched', () => {
    const before = structuredClone(records);
    const copies = pasteRecords(records, 40, counter());
    assert.deepEqual(copies.map((c) => [c.left, c.top]), [[40, 40], [240, 40], [240, 130], [45, 45], [70, 70]]);
    assert.deepEqual(records, before);
  });
});

test('object kinds for styling, first match wins', () => {
  const cases: Array<[object, string]> = [
    [{ type: 'Group', sketchloomMagnet: 'star' }, 'magnet'],
    [{ type: 'Path', sketchloomKind: 'shape' }, 'shape'],
    [{ type: 'IText' }, 'text'],
    [{ type: 'textbox' }, 'text'],
    [{ type: 'Path' }, 'stroke'],
    [{ type: 'Image', objectCaching: false }, 'stroke'],
    [{ type: 'Image' }, 'image'],
    [{ type: 'Rect', sketchloomBrushKind: 'normal' }, 'stroke'],
    [{ type: 'Circle', strokeWidth: 0 }, 'stroke'],
    [{ type: 'Circle', strokeWidth: 2 }, 'shape'],
    [{ type: 'Rect' }, 'shape'],
  ];
  for (const [object, kind] of cases) assert.equal(objectKind(object), kind, JSON.stringify(object));
});
