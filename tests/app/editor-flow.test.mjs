// Flowcharts and mind maps in the real editor with real X pointer and keys: a connection dragged
// from one node's port to another's, a node dragged across it (the saved route avoids it), a next
// step and a Yes branch from a diamond, a three-level mind map grown with Tab and Enter that
// reopens with the same records, and screenshots of a flowchart in light and dark.
import assert from 'node:assert/strict';
import { copyFileSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { waitFor } from './lib/app.mjs';
import { canvasBox, launchEditor, openEmptyDrawing, openThroughDialog, savedObjects, screenshot, pagePointer } from './lib/editor.mjs';

let app, editor, work, pointer, canvas;

before(async () => {
  editor = await launchEditor('quillary-flow-');
  ({ app, work } = editor);
});
after(async () => editor?.close());

const saved = (path) => JSON.parse(readFileSync(path, 'utf8'));
/** Waits until the saved file satisfies a check and returns its objects. */
const savedWhen = (path, check, what) => waitFor(() => {
  try {
    const objects = savedObjects(path);
    return check(objects) ? objects : null;
  } catch {
    return null;
  }
}, { what, timeout: 30000 });
/** Page coordinates of a scene point, by the view saved with the drawing. */
const pageOf = (path, [x, y]) => {
  const { viewport: v = { zoom: 1, x: 0, y: 0 } } = saved(path);
  return [canvas.left + x * v.zoom + v.x, canvas.top + y * v.zoom + v.y];
};
const centre = (dx, dy) => [canvas.left + canvas.width / 2 + dx, canvas.top + canvas.height / 2 + dy];
const nodes = (objects) => objects.filter((o) => o.sketchloomNode);
const connectors = (objects) => objects.filter((o) => o.sketchloomConnection);
/** A new node's title editor opens; a press on empty canvas closes it. */
const closeTitle = async () => {
  await waitFor(() => app.driver.executeScript('return document.activeElement?.hasAttribute("data-flow-text-editor")'), { what: 'the title editor' });
  await pointer.click(centre(0, -320));
  await waitFor(() => app.driver.executeScript('return document.querySelector("[data-flow-text-editor]").hidden'), { what: 'the title editor closed' });
};

test('a connection dragged from a port binds both nodes; a node dragged across it is routed around', async () => {
  const path = await openEmptyDrawing(editor, 'flow', 'paper');
  canvas = await canvasBox(app);
  pointer = await pagePointer(app);
  // The pointer enters the window before the first click (the first press of a session can go astray otherwise).
  await pointer.move(centre(0, -320));
  await new Promise((resolve) => setTimeout(resolve, 500));
  await app.pressKeys('shift+r');
  await pointer.click(centre(-260, -120));
  await closeTitle();
  await app.pressKeys('shift+r');
  await pointer.click(centre(260, -120));
  await closeTitle();
  let objects = await savedWhen(path, (o) => nodes(o).length === 2, 'two nodes');
  const [a, b] = nodes(objects);

  await pointer.click(pageOf(path, [a.left, a.top]));
  const from = pageOf(path, [a.left + 82, a.top]);
  const to = pageOf(path, [b.left - 82, b.top]);
  await pointer.drag(from, [to[0] + 5, to[1] + 4]);
  objects = await savedWhen(path, (o) => connectors(o).length === 1, 'a connector');
  const link = connectors(objects)[0].sketchloomConnection;
  assert.deepEqual([link.start.nodeId, link.start.anchor, link.end.nodeId, link.end.anchor], [a.sketchloomId, 1, b.sketchloomId, 3]);
  assert.equal(link.route.length, 2, 'side by side at one height: a straight line');

  await app.pressKeys('Escape');
  await app.pressKeys('shift+r');
  await pointer.click(centre(0, 160));
  await closeTitle();
  objects = await savedWhen(path, (o) => nodes(o).length === 3, 'a third node');
  const c = nodes(objects)[2];
  await pointer.drag(pageOf(path, [c.left - 40, c.top]), pageOf(path, [a.left / 2 + b.left / 2 - 40, a.top]), { steps: 16 });
  objects = await savedWhen(path, (o) => connectors(o)[0]?.sketchloomConnection.route.length > 2, 'the route around the moved node');
  const moved = nodes(objects)[2];
  const box = { left: moved.left - moved.width / 2, right: moved.left + moved.width / 2, top: moved.top - moved.height / 2, bottom: moved.top + moved.height / 2 };
  assert.ok(Math.abs(moved.top - a.top) < 20, 'the node now stands in the connector’s way');
  const route = connectors(objects)[0].sketchloomConnection.route;
  const crosses = route.slice(1).some((q, i) => {
    const p = route[i];
    return p.y === q.y
      ? p.y > box.top && p.y < box.bottom && Math.max(p.x, q.x) > box.left && Math.min(p.x, q.x) < box.right
      : p.x > box.left && p.x < box.right && Math.max(p.y, q.y) > box.top && Math.min(p.y, q.y) < box.bottom;
  });
  assert.ok(!crosses, JSON.stringify(route));
  await screenshot('flow-light.png');
  const settings = (await app.invoke('get_settings')).value;
  await app.invoke('save_settings', { settings: { ...settings, appearance: 'dark' } });
  await waitFor(() => app.driver.executeScript('return document.documentElement.dataset.appearance === "dark"'));
  await screenshot('flow-dark.png');
  await app.invoke('save_settings', { settings: { ...settings, appearance: 'light' } });
});

test('a click on the bottom port of a selected diamond adds a next step titled Yes', async () => {
  const path = await openEmptyDrawing(editor, 'decision', 'paper');
  await app.pressKeys('shift+d');
  await pointer.click(centre(-200, -150));
  await closeTitle();
  let objects = await savedWhen(path, (o) => nodes(o).length === 1, 'the diamond');
  const d = nodes(objects)[0];
  await pointer.click(pageOf(path, [d.left, d.top]));
  await pointer.click(pageOf(path, [d.left, d.top + 50]));
  objects = await savedWhen(path, (o) => nodes(o).length === 2 && connectors(o).length === 1, 'the next step');
  const link = connectors(objects)[0].sketchloomConnection;
  assert.ok(['Yes', '是'].includes(link.title), link.title);
  assert.deepEqual([link.start.anchor, link.end.anchor], [2, 0]);
  const label = objects.find((o) => o.sketchloomConnectionLabel);
  assert.equal(label?.text, link.title);
  assert.equal(objects.indexOf(label), objects.indexOf(connectors(objects)[0]) + 1, 'the label sits right above its connector');
  const next = nodes(objects)[1];
  assert.ok(next.top > d.top + 50 + 64, 'below the diamond, past the gap');
});

test('a three-level mind map grown with Tab and Enter reopens with the same records', async () => {
  const path = await openEmptyDrawing(editor, 'ideas', 'paper');
  const button = await app.driver.executeScript('const b = document.querySelector("[data-action=mindmap]").getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2];');
  await pointer.click(button);
  await pointer.click(centre(-300, 0));
  await waitFor(() => app.driver.executeScript('return document.activeElement?.hasAttribute("data-flow-text-editor")'), { what: 'the root title' });
  await app.pressKeys('Return');
  await app.pressKeys('Tab');       // a child, its title open
  await app.pressKeys('Tab');       // committed, and a grandchild
  await app.pressKeys('Return');
  await app.pressKeys('Return');    // a sibling of the grandchild
  await app.pressKeys('Return');
  const objects = await savedWhen(path, (o) => nodes(o).length === 4 && connectors(o).length === 3, 'four topics and three branches');
  const topics = nodes(objects).map((n) => n.sketchloomMindTopic);
  const [root, child] = nodes(objects).map((n) => n.sketchloomId);
  assert.deepEqual(topics.map((t) => t.parentId), [null, root, child, child]);
  assert.deepEqual(topics.map((t) => t.order), [0, 0, 0, 1]);
  assert.ok(connectors(objects).every((c) => c.sketchloomConnection.mindBranch && !c.sketchloomConnection.arrow));

  const copy = join(work, 'ideas-again.quillary');
  copyFileSync(path, copy);
  await openThroughDialog(app, editor.answers, copy);
  // A new paper is saved without touching the objects: they are written as the reopened canvas holds them.
  await app.driver.executeScript('document.querySelectorAll(".paper-choice")[2].click()');
  await waitFor(() => saved(copy).background !== saved(path).background, { what: 'the reopened copy saved' });
  assert.deepEqual(savedObjects(copy), savedObjects(path));
});
