/// <reference types="node" />
// Widening a freehand outline stroke around its centre line, and the style panel's number fields.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { FIELDS, draggedValue, typedValue } from '../src/style-panel/fonts';
import { outlineWidth, widenOutline } from '../src/styling/outline-width';

test('opposite points move apart about their midpoints by new width / old width', () => {
  // A horizontal band 4 units wide around y = 10, outline walked along the top and back along the bottom.
  const band = [{ x: 0, y: 8 }, { x: 10, y: 8 }, { x: 20, y: 8 }, { x: 20, y: 12 }, { x: 10, y: 12 }, { x: 0, y: 12 }];
  assert.equal(outlineWidth(band), 4);
  const wide = widenOutline(band, 10, 4);
  assert.deepEqual(wide.map((p) => p.y), [5, 5, 5, 15, 15, 15]);
  assert.deepEqual(wide.map((p) => p.x), [0, 10, 20, 20, 10, 0]);
});

test('an odd middle point stays; fewer than four points or no old width leave the outline as it is', () => {
  const odd = [{ x: 0, y: 0 }, { x: 2, y: 0 }, { x: 5, y: 5 }, { x: 2, y: 4 }, { x: 0, y: 4 }];
  assert.deepEqual(widenOutline(odd, 8, 4)[2], { x: 5, y: 5 });
  const three = [{ x: 0, y: 0 }, { x: 1, y: 0 }, { x: 0, y: 1 }];
  assert.deepEqual(widenOutline(three, 8, 4), three);
  assert.deepEqual(widenOutline(odd, 8, 0), odd);
});

test('number fields: typed entries and label drags stay within limits with their own rounding', () => {
  const cases: Array<[string, number]> = [
    ['width typed "abc"', typedValue(FIELDS.width, 'abc')],
    ['width typed 120', typedValue(FIELDS.width, '120')],
    ['font size typed ""', typedValue(FIELDS.fontSize, '')],
    ['line height typed 1.234', typedValue(FIELDS.lineHeight, '1.234')],
    ['line height typed "x"', typedValue(FIELDS.lineHeight, 'x')],
    ['width dragged 10 px from 5', draggedValue(FIELDS.width, 5, 10, false)],
    ['width dragged 10 px with Shift', draggedValue(FIELDS.width, 5, 10, true)],
    ['width dragged far left', draggedValue(FIELDS.width, 5, -400, false)],
    ['font size dragged 100 px with Shift', draggedValue(FIELDS.fontSize, 28, 100, true)],
    ['line height dragged 12 px', draggedValue(FIELDS.lineHeight, 1.25, 12, false)],
    ['line height dragged 3 px with Shift', draggedValue(FIELDS.lineHeight, 1.25, 3, true)],
  ];
  assert.deepEqual(Object.fromEntries(cases), {
    'width typed "abc"': 1,
    'width typed 120': 80,
    'font size typed ""': 28,
    'line height typed 1.234': 1.23,
    'line height typed "x"': 1.25,
    'width dragged 10 px from 5': 9,
    'width dragged 10 px with Shift': 25,
    'width dragged far left': 1,
    'font size dragged 100 px with Shift': 200,
    'line height dragged 12 px': 1.35,
    'line height dragged 3 px with Shift': 1.4,
  });
});
