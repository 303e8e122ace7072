// Template content on the real canvas engine in headless Chromium: boards written right to left
// in Arabic, and the flows built with routed, titled connectors.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openHarness } from './lib/harness.mjs';

let h;
before(async () => {
  h = await openHarness('web/tests/browser/templates.ts');
});
after(() => h?.close());

const near = (a, b) => Math.abs(a - b) < 0.5;

test('the kanban board in Arabic is right-aligned and anchored at x = 958', async () => {
  const objects = await h.call('build', 'work-kanban', 'ar');
  const texts = objects.filter((o) => o.type === 'i-text');
  assert.deepEqual(texts.map((o) => o.text), ['لوحة كانبان للمهام', 'المطلوب', 'قيد التنفيذ', 'منجز']);
  const [title, ...headings] = texts;
  assert.equal(title.textAlign, 'right');
  assert.ok(near(title.right, 958), `the title ends at 958: ${title.right}`);
  assert.ok(title.left < 958 - 100, 'the title runs leftwards from the anchor');
  // Each heading ends 16 units inside its column's right edge.
  assert.deepEqual(headings.map((o) => [o.textAlign, Math.round(o.right)]), [['right', 290], ['right', 616], ['right', 942]]);
  const cards = objects.filter((o) => o.node === 'rectangle');
  assert.equal(cards.length, 4);

  const english = (await h.call('build', 'work-kanban', 'en')).filter((o) => o.type === 'i-text');
  assert.deepEqual(english.map((o) => [o.text, o.textAlign, Math.round(o.left)]),
    [['Task Kanban', 'left', 0], ['To do', 'left', 16], ['In progress', 'left', 342], ['Done', 'left', 668]]);
});

test('the approval flow: four token nodes joined by graphite arrows, the decision titled Yes and Revise', async () => {
  const objects = await h.call('build', 'flow-approval', 'en');
  assert.deepEqual(objects.filter((o) => o.node).map((o) => [o.node, o.text, o.token]), [
    ['ellipse', 'Start', 'teal'], ['rectangle', 'Submit proposal', 'indigo'], ['diamond', 'Approved?', 'ochre'], ['ellipse', 'Publish release', 'teal'],
  ]);
  const connectors = objects.filter((o) => o.type === 'path' && o.token === 'graphite');
  assert.equal(connectors.length, 4);
  const labels = objects.filter((o) => o.type === 'textbox' && !o.node).map((o) => o.text).sort();
  assert.deepEqual(labels, ['Revise', 'Yes']);
});
