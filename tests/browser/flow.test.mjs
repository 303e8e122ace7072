// Flowcharts and mind maps on the real canvas engine in headless Chromium: routing around nodes
// through commits, records that survive a reload, connections dragged from port handles with the
// mouse, next steps and branches, connector labels, and mind maps grown with Tab and Enter.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import { openHarness } from './lib/harness.mjs';

let h;
before(async () => {
  h = await openHarness('web/tests/browser/flow.ts');
});
after(() => h?.close());
beforeEach(() => h.call('mount'));

const drag = async (from, to, { steps = 6, via } = {}) => {
  await h.page.mouse.move(from.x, from.y);
  await h.page.mouse.down();
  const path = via ? [via, to] : [to];
  let at = from;
  for (const next of path) {
    for (let i = 1; i <= steps; i++) await h.page.mouse.move(at.x + ((next.x - at.x) * i) / steps, at.y + ((next.y - at.y) * i) / steps);
    at = next;
  }
  await h.page.mouse.up();
};
const segmentsCross = (route, box) => route.slice(1).some((q, i) => {
  const p = route[i];
  if (p.y === q.y) return p.y > box.top && p.y < box.bottom && Math.max(p.x, q.x) > box.left && Math.min(p.x, q.x) < box.right;
  return p.x > box.left && p.x < box.right && Math.max(p.y, q.y) > box.top && Math.min(p.y, q.y) < box.bottom;
});

describe('connectors between nodes', () => {
  test('side by side: a straight two-point route; a node moved between is avoided, moved away the line returns', async () => {
    const a = await h.call('addNode', 'rectangle', 200, 300);
    const b = await h.call('addNode', 'rectangle', 700, 300);
    const c = await h.call('connect', a, 1, b, 3);
    const straight = await h.call('connection', c);
    assert.deepEqual(straight.route, [{ x: 282, y: 300 }, { x: 618, y: 300 }]);
    assert.deepEqual([straight.start.nodeId, straight.start.anchor, straight.end.nodeId, straight.end.anchor], [a, 1, b, 3]);

    const m = await h.call('addNode', 'rectangle', 450, 600);
    await h.call('moveNode', m, 450, 300);
    const around = await h.call('connection', c);
    const blocker = (await h.call('state')).nodes.find((n) => n.id === m).box;
    assert.ok(around.route.length > 2, JSON.stringify(around.route));
    assert.ok(!segmentsCross(around.route, blocker), 'the route keeps clear of the node');

    await h.call('moveNode', m, 450, 650);
    assert.equal((await h.call('connection', c)).route.length, 2);
  });

  test('a connector keeps its link to a node while the node is hidden, and follows it when shown', async () => {
    const a = await h.call('addNode', 'rectangle', 200, 300);
    const b = await h.call('addNode', 'rectangle', 700, 300);
    const c = await h.call('connect', a, 1, b, 3);
    await h.call('setVisible', b, false);
    await h.call('moveNode', a, 200, 320); // another commit while b is hidden
    assert.deepEqual([(await h.call('connection', c)).end.nodeId, (await h.call('connection', c)).end.anchor], [b, 3]);
    await h.call('setVisible', b, true);
    await h.call('moveNode', b, 700, 500);
    const shown = await h.call('connection', c);
    assert.equal(shown.end.nodeId, b);
    assert.deepEqual(shown.route.at(-1), { x: 618, y: 500 });
  });

  test('an Alt-drag copy moved into a line re-routes it while the drag goes on', async () => {
    const a = await h.call('addNode', 'rectangle', 200, 300);
    const b = await h.call('addNode', 'rectangle', 700, 300);
    const c = await h.call('connect', a, 1, b, 3);
    await h.call('addNode', 'rectangle', 450, 560);
    await h.page.keyboard.down('Alt');
    await h.page.mouse.move(450, 560);
    await h.page.mouse.down();
    for (let i = 1; i <= 8; i++) await h.page.mouse.move(450, 560 - (260 * i) / 8);
    const during = await h.call('connection', c);
    await h.page.mouse.up();
    await h.page.keyboard.up('Alt');
    assert.ok(during.route.length > 2, `the line bends around the copy before release: ${JSON.stringify(during.route)}`);
    assert.equal((await h.call('state')).nodes.length, 4);
  });

  test('the records of nodes, connectors and labels survive a reload exactly', async () => {
    const a = await h.call('addNode', 'diamond', 200, 200, 'Ready?');
    const b = await h.call('addNode', 'rectangle', 500, 400, 'Ship it');
    const c = await h.call('connect', a, 2, b, 3);
    await h.call('select', c);
    await h.call('setTitle', 'Yes');
    const before = await h.call('records');
    assert.deepEqual(before.map((r) => r.type), ['Group', 'Group', 'Path', 'Textbox']);
    assert.equal(before[3].sketchloomConnectionLabel, c);
    const s = await h.call('reload');
    assert.deepEqual(await h.call('records'), before);
    assert.deepEqual(s.labels.map((l) => l.text), ['Yes']);
  });

  test('a label appears for a titled connector, sits above it, and goes when the title is cleared', async () => {
    const a = await h.call('addNode', 'rectangle', 200, 200);
    const b = await h.call('addNode', 'rectangle', 600, 200);
    const c = await h.call('connect', a, 1, b, 3);
    await h.call('select', c);
    await h.call('setTitle', 'checks out');
    let s = await h.call('state');
    const [label] = s.labels;
    assert.equal(label.text, 'checks out');
    assert.equal(label.index, s.connectors[0].index + 1, 'directly above its connector');
    assert.deepEqual([label.left, label.top], [400, 200], 'halfway along the route');
    await h.call('setTitle', '');
    s = await h.call('state');
    assert.deepEqual(s.labels, []);
  });

  test('a file with a titled connector and no label gets one; an orphaned label is dropped', async () => {
    const connector = {
      type: 'Path', path: [['M', 0, 0], ['L', 100, 0]], stroke: '#3f474d', strokeWidth: 1.5, fill: '', left: 50, top: 0,
      sketchloomId: '11111111-1111-4111-8111-111111111111',
      sketchloomConnection: { start: { x: 0, y: 0 }, end: { x: 100, y: 0 }, arrow: true, title: 'Yes' },
    };
    const orphan = { type: 'Textbox', text: 'lost', left: 0, top: 0, width: 50, sketchloomConnectionLabel: '22222222-2222-4222-8222-222222222222' };
    const s = await h.call('loadRecords', [connector, orphan]);
    assert.deepEqual(s.labels.map((l) => [l.text, l.of]), [['Yes', connector.sketchloomId]]);
  });
});

describe('node titles', () => {
  // Scripts with spaces break only between words; Chinese and Japanese between any characters;
  // a word longer than the line between its letters. The record keeps splitByGrapheme.
  const cases = [
    { script: 'Latin', title: 'Publish the final release to every customer', words: true },
    { script: 'Cyrillic', title: 'Опубликовать новый выпуск для всех клиентов', words: true },
    { script: 'Arabic', title: 'نشر الإصدار النهائي لجميع المستخدمين الآن', words: true },
    { script: 'Chinese', title: '发布最终版本并通知所有用户和合作伙伴', words: false },
    { script: 'Japanese', title: '最終リリースを公開してユーザーに通知する', words: false },
    { script: 'one long word', title: 'Internationalisationsbemühungen', words: false, width: 100 },
  ];
  for (const { script, title, words, width = 200 } of cases) {
    test(`${script}: wrapped ${words ? 'at word boundaries' : 'between characters'}, every character kept`, async () => {
      const { lines, splitByGrapheme, record } = await h.call('titleLines', title, width, 120);
      assert.ok(lines.length >= 2, JSON.stringify(lines));
      assert.equal(splitByGrapheme, true);
      assert.equal(record, true);
      if (words) {
        assert.equal(lines.map((l) => l.trim()).join(' '), title, JSON.stringify(lines));
        for (const line of lines.slice(0, -1)) assert.match(line, / $/, `${JSON.stringify(line)} ends where a space was`);
      } else {
        assert.equal(lines.join(''), title);
      }
    });
  }

  test('a short title at the default size is never split inside a word', async () => {
    for (const title of ['Publish release', 'Review changes', 'Отправить отчёт', 'مراجعة الطلب']) {
      const { lines } = await h.call('titleLines', title);
      assert.equal(lines.map((l) => l.trim()).join(' '), title, JSON.stringify(lines));
    }
  });
});

describe('drawing connections with the mouse', () => {
  test('dragging from a port handle to another node binds both ends; one released 2 units from its start is discarded', async () => {
    const a = await h.call('addNode', 'rectangle', 200, 300);
    const b = await h.call('addNode', 'rectangle', 600, 420);
    await h.call('select', a);
    const from = await h.call('portOnScreen', a, 1);
    const to = await h.call('portOnScreen', b, 3);
    await drag(from, { x: to.x + 4, y: to.y + 3 });
    let s = await h.call('state');
    assert.equal(s.connectors.length, 1);
    const { record } = s.connectors[0];
    assert.deepEqual([record.start.nodeId, record.start.anchor, record.end.nodeId, record.end.anchor], [a, 1, b, 3]);
    assert.equal(record.arrow, true);
    assert.equal(s.active, s.connectors[0].id, 'the new connector is selected');

    await h.call('select', a);
    const bottom = await h.call('portOnScreen', a, 2);
    await drag(bottom, { x: bottom.x + 2, y: bottom.y }, { via: { x: bottom.x + 80, y: bottom.y + 120 } });
    s = await h.call('state');
    assert.equal(s.connectors.length, 1, 'too short to keep');
    assert.equal(s.commits, 3, 'nothing committed for it');
  });

  test('a connector dragged from one port to another of the same node joins them', async () => {
    const a = await h.call('addNode', 'rectangle', 300, 300);
    await h.call('select', a);
    const right = await h.call('portOnScreen', a, 1);
    const bottom = await h.call('portOnScreen', a, 2);
    await drag(right, { x: bottom.x + 3, y: bottom.y + 2 }, { via: { x: right.x + 90, y: bottom.y + 90 } });
    const s = await h.call('state');
    assert.equal(s.connectors.length, 1);
    const { record } = s.connectors[0];
    assert.deepEqual([record.start.nodeId, record.start.anchor, record.end.nodeId, record.end.anchor], [a, 1, a, 2]);
  });

  test('the arrow tool draws a free connector that snaps its start to a port', async () => {
    const a = await h.call('addNode', 'rectangle', 200, 300);
    await h.call('setTool', 'arrow');
    const from = await h.call('portOnScreen', a, 1);
    await drag({ x: from.x + 5, y: from.y }, { x: 600, y: 150 });
    const s = await h.call('state');
    assert.equal(s.connectors.length, 1);
    const { record } = s.connectors[0];
    assert.deepEqual([record.start.nodeId, record.end.nodeId], [a, undefined]);
    assert.equal(s.tool, 'select');
  });

  test('a click on a node tool makes a default node and opens its title editor', async () => {
    await h.call('setTool', 'flow-diamond');
    await h.page.mouse.click(400, 300);
    const s = await h.call('state');
    assert.equal(s.nodes.length, 1);
    const { box, shape } = s.nodes[0];
    assert.equal(shape, 'diamond');
    assert.ok(Math.abs(box.right - box.left - 157.5) < 1 && Math.abs(box.bottom - box.top - 101.5) < 1, JSON.stringify(box));
    assert.equal(s.tool, 'select');
    assert.deepEqual([s.editor?.value, s.editor?.focused], ['', true]);
    await h.page.keyboard.type('Valid?');
    await h.page.keyboard.press('Control+Enter');
    const done = await h.call('state');
    assert.equal(done.nodes[0].title, 'Valid?');
    assert.equal(done.editor, null);
  });
});

describe('the title editor', () => {
  test('opening it tells the page which node it edits', async () => {
    const a = await h.call('addNode', 'rectangle', 400, 300, 'Review');
    await h.page.evaluate(() => {
      window.flowTitles = [];
      window.addEventListener('sketchloom:flow-title', (e) => window.flowTitles.push(e.detail.sketchloomId));
    });
    await h.page.mouse.dblclick(400, 300);
    assert.deepEqual(await h.page.evaluate(() => window.flowTitles), [a]);
  });

  test('its hint stays inside the window for a node at the bottom edge', async () => {
    await h.call('addNode', 'rectangle', 500, 660, 'Last step');
    await h.page.mouse.dblclick(500, 655);
    const { editor, hintBox, area } = await h.call('state');
    assert.ok(editor, 'the title editor opened');
    assert.ok(hintBox.top >= area.top && hintBox.bottom <= area.bottom, `hint ${JSON.stringify(hintBox)} inside ${JSON.stringify(area)}`);
  });
});

describe('next steps and branches', () => {
  test('next step from a diamond: the bottom port gives "Yes" once, then no title; the right port "No"', async () => {
    const d = await h.call('addNode', 'diamond', 300, 200);
    await h.call('select', d);
    const first = await h.call('nextStep', 2);
    await h.call('select', d);
    const second = await h.call('nextStep', 2);
    await h.call('select', d);
    await h.call('nextStep', 1);
    const s = await h.call('state');
    assert.ok(first && second);
    assert.deepEqual(s.connectors.map((c) => c.record.title), ['Yes', undefined, 'No']);
    const placed = s.nodes.find((n) => n.id === first).box;
    assert.ok(Math.abs(placed.top - (250 + 0.75 + 64)) < 1.5, JSON.stringify(placed));
  });

  test('next step walks past a node standing in the row', async () => {
    const a = await h.call('addNode', 'rectangle', 200, 300);
    await h.call('addNode', 'rectangle', 200 + 164 + 100, 300);
    await h.call('select', a);
    const id = await h.call('nextStep', 1);
    const s = await h.call('state');
    const blocker = s.nodes[1].box;
    const placed = s.nodes.find((n) => n.id === id).box;
    // Boxes include the outline (0.75 on each side).
    assert.ok(Math.abs(placed.left - (blocker.right + 64)) <= 1, `${placed.left} vs ${blocker.right}`);
    assert.equal(s.active, id);
  });
});

describe('the context menu', () => {
  const rightClick = async (at) => {
    await h.page.mouse.click(at.x, at.y, { button: 'right' });
    return h.call('menuState');
  };
  const branchActions = (actions) => actions.filter((a) => ['flow-next-step', 'flow-branch-yes', 'flow-branch-no'].includes(a));

  test('a decision offers its free branches, and "Add next step" once it has none left', async () => {
    const d = await h.call('addNode', 'diamond', 300, 200);
    await h.page.mouse.click(900, 650); // nothing selected
    assert.deepEqual(branchActions((await rightClick({ x: 300, y: 200 })).actions), ['flow-branch-yes', 'flow-branch-no']);
    await h.page.keyboard.press('Escape');
    const yes = await h.call('addNode', 'rectangle', 300, 500);
    const no = await h.call('addNode', 'rectangle', 650, 200);
    await h.call('connect', d, 2, yes, 0);
    await h.call('connect', d, 1, no, 3);
    await h.page.mouse.click(900, 650);
    const menu = await rightClick({ x: 300, y: 200 });
    assert.equal(menu.active, d);
    assert.deepEqual(branchActions(menu.actions), ['flow-next-step']);
  });

  test('a right-click on a connector\'s label selects the connector and offers its text', async () => {
    const a = await h.call('addNode', 'rectangle', 200, 200);
    const b = await h.call('addNode', 'rectangle', 700, 200);
    const c = await h.call('connect', a, 1, b, 3);
    await h.call('select', c);
    await h.call('setTitle', 'checks out');
    await h.page.mouse.click(900, 650);
    const menu = await rightClick(await h.call('labelCentre', c));
    assert.equal(menu.active, c);
    assert.equal(menu.actions[0], 'flow-edit-title');
  });
});

describe('the inspector header', () => {
  test('the line and arrow tools style connectors; a picture without a declared kind is an image', async () => {
    const titles = {};
    for (const tool of ['line', 'arrow', 'flow-diamond']) {
      await h.call('setTool', tool);
      titles[tool] = await h.call('inspectorTitle');
    }
    assert.deepEqual(titles, { line: 'flow.connectors', arrow: 'flow.connectors', 'flow-diamond': 'flow.diamond' });
    await h.call('setTool', 'select');
    assert.equal(await h.call('addPlainImage'), 'image');
    assert.equal(await h.call('inspectorTitle'), 'ui.image');
  });
});

describe('mind maps', () => {
  test('the mind-map tool places its root on release of a click; a drag places nothing', async () => {
    await h.call('setTool', 'mindmap');
    await drag({ x: 300, y: 300 }, { x: 420, y: 380 });
    assert.equal((await h.call('state')).nodes.length, 0, 'a drag drops no topic');
    await h.page.mouse.move(300, 300);
    await h.page.mouse.down();
    assert.equal((await h.call('state')).nodes.length, 0, 'nothing is placed on press');
    await h.page.mouse.up();
    const s = await h.call('state');
    assert.deepEqual(s.nodes.map((n) => [n.title, (n.box.left + n.box.right) / 2, (n.box.top + n.box.bottom) / 2]), [['Central topic', 300, 300]]);
    assert.ok(s.editor?.focused, 'its title editor has the focus');
  });

  test('Tab adds children 72 to the right, Enter a sibling; a root has no sibling; deleting re-centres', async () => {
    await h.call('setTool', 'mindmap');
    await h.page.mouse.click(200, 350);
    let s = await h.call('state');
    assert.equal(s.nodes[0].title, 'Central topic');
    assert.equal(s.editor?.hint, 'Tab adds a child · Enter to finish · Shift+Enter for a new line');
    await h.page.keyboard.press('Escape');
    assert.equal(await h.call('key', 'Enter'), true);
    assert.equal((await h.call('state')).nodes.length, 1, 'a root has no siblings');
    await h.call('key', 'Tab');
    await h.page.keyboard.press('Enter');
    s = await h.call('state');
    const root = s.nodes[0];
    const child = s.nodes[1];
    assert.equal(child.title, 'Branch topic');
    assert.ok(Math.abs(child.box.left - (root.box.right + 72)) < 0.01);
    await h.call('key', 'Enter');
    await h.page.keyboard.press('Enter');
    s = await h.call('state');
    assert.equal(s.nodes.length, 3);
    assert.deepEqual(s.nodes.map((n) => n.topic?.order), [0, 0, 1]);
    assert.equal(s.connectors.filter((c) => c.record.mindBranch).length, 2);
    await h.call('select', s.nodes[1].id);
    await h.call('deleteSelected');
    s = await h.call('state');
    assert.equal(s.nodes.length, 2);
    const centre = (b) => (b.top + b.bottom) / 2;
    assert.ok(Math.abs(centre(s.nodes[1].box) - centre(s.nodes[0].box)) < 0.01, 'the remaining child is centred on the root');
    assert.equal(s.connectors.length, 1);
  });
});
