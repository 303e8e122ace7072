// The tool and view controllers on a real Fabric canvas in headless Chromium, driven by the mouse.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import { openHarness } from './lib/harness.mjs';

let h;
before(async () => {
  h = await openHarness('web/tests/browser/tools-canvas.ts');
});
after(() => h?.close());
beforeEach(() => h.call('mount'));

const drag = async (from, to, { shift = false, button = 'left' } = {}) => {
  if (shift) await h.page.keyboard.down('Shift');
  await h.page.mouse.move(from.x, from.y);
  await h.page.mouse.down({ button });
  await h.page.mouse.move((from.x + to.x) / 2, (from.y + to.y) / 2);
  await h.page.mouse.move(to.x, to.y);
  await h.page.mouse.up({ button });
  if (shift) await h.page.keyboard.up('Shift');
};

describe('shapes and text', () => {
  test('a rectangle is kept, selected, committed; the tool returns to select', async () => {
    await h.call('setTool', 'rectangle');
    await drag({ x: 100, y: 100 }, { x: 180, y: 150 });
    const s = await h.call('state');
    assert.equal(s.records.length, 1);
    const r = s.records[0];
    assert.deepEqual([r.type, r.originX, r.originY, r.left, r.top, r.width, r.height], ['Rect', 'left', 'top', 100, 100, 80, 50]);
    assert.deepEqual([r.stroke, r.strokeWidth, r.fill, r.sketchloomKind, r.sketchloomColorToken], ['#252c2a', 5, '', 'shape', 'ink']);
    assert.deepEqual([s.tool, s.active, s.commits, s.edits], ['select', 'rect', 1, 1]);
    assert.deepEqual(s.events.filter(([n]) => n === 'sketchloom:tool'), [['sketchloom:tool', 'select']]);
  });

  test('with Shift a 40 × 10 drag gives a 40 × 40 square; a 2 × 2 drag is discarded', async () => {
    await h.call('setTool', 'ellipse');
    await drag({ x: 100, y: 100 }, { x: 140, y: 110 }, { shift: true });
    const [e] = (await h.call('state')).records;
    assert.deepEqual([e.type, e.rx, e.ry], ['Ellipse', 20, 20]);
    await h.call('setTool', 'rectangle');
    await drag({ x: 300, y: 300 }, { x: 302, y: 302 });
    const s = await h.call('state');
    assert.equal(s.records.length, 1);
    assert.equal(s.commits, 1);
    assert.equal(s.tool, 'rectangle');
  });

  test('a click with the text tool makes an editable text with the placeholder, all selected', async () => {
    await h.call('setTool', 'text');
    await h.page.mouse.click(200, 120);
    const s = await h.call('state');
    const t = s.records[0];
    assert.deepEqual([t.type, t.text, t.fill, t.fontSize, t.lineHeight, t.sketchloomKind, t.sketchloomColorToken], ['IText', 'Type here', '#252c2a', 28, 1.25, 'text', 'ink']);
    assert.deepEqual([t.left, t.top], [200, 120]);
    assert.equal(s.editing, true);
    assert.equal(s.commits, 1);
  });
});

describe('brushes', () => {
  test('keys pick a brush, switch to the pen, announce it and remember it', async () => {
    await h.call('setTool', 'eraser');
    await h.call('setBrushKind', 'pencil');
    const s = await h.call('state');
    assert.deepEqual([s.tool, s.brush, s.drawing, s.messages], ['pen', 'pencil', true, ['Brush · Pencil']]);
    assert.deepEqual(await h.call('mount', { 'studio-brush-kind': 'marker', 'studio-magnet-follow-zoom': 'false' }), { brush: 'marker', follow: false });
    assert.deepEqual(await h.call('mount', { 'studio-brush-kind': 'crayon' }), { brush: 'normal', follow: true });
  });
});

describe('images', () => {
  test('a large image is scaled to 420 on its longer side and centred at the point', async () => {
    const s = await h.call('pasteImage', 10000, 300, 'image/png', false, { x: 400, y: 300 });
    const r = s.records[0];
    assert.equal(r.type, 'Image');
    assert.ok(Math.abs(r.scaleX - 0.042) < 1e-12);
    assert.ok(Math.abs(r.left + (10000 * 0.042) / 2 - 400) < 1e-6);
    assert.ok(Math.abs(r.top + (300 * 0.042) / 2 - 300) < 1e-6);
    assert.equal(r.sketchloomKind, 'image');
    assert.equal(s.active, 'image');
    assert.equal(s.commits, 1);
  });

  test('WebP unless the original file is no larger', async () => {
    const jpeg = (await h.call('pasteImage', 200, 100, 'image/jpeg', true, undefined, 0.1)).records[0];
    assert.equal(jpeg.src, 'data:image/jpeg;');
    await h.call('mount');
    const noisy = (await h.call('pasteImage', 200, 100, 'image/png', true)).records[0];
    assert.equal(noisy.src, 'data:image/webp;');
  });

  test('a 20000 × 100 image is refused with a message and nothing is inserted', async () => {
    const s = await h.call('pasteImage', 20000, 100, 'image/png', false);
    assert.deepEqual([s.records.length, s.commits, s.messages], [0, 0, ['Image dimensions too large']]);
  });
});

describe('magnets', () => {
  test('a magnet is a restricted group of three paths; not following zoom, 200 % gives scale 0.5', async () => {
    await h.call('placeMagnet', 200, 200, 'star');
    let s = await h.call('state');
    const m = s.records[0];
    assert.deepEqual([m.type, m.sketchloomKind, m.sketchloomMagnet, m.objects.length, m.scaleX], ['Group', 'magnet', 'star', 3, 1]);
    assert.deepEqual(m.objects.map((o) => o.type), ['Path', 'Path', 'Path']);
    assert.equal(m.objects[1].fill.type, 'linear');
    assert.equal(m.objects[0].shadow.blur, 8);
    // The star's outline spans 4.8..43.2 across, plus the body's 1.25 stroke.
    assert.ok(Math.abs(m.width - 39.65) < 1e-6, `${m.width}`);
    await h.call('setFollow', false);
    await h.call('zoomAt', 0, 0, 2);
    s = await h.call('state');
    assert.equal(s.records[0].scaleX, 0.5);
    await h.call('placeMagnet', 100, 100, 'unknown');
    s = await h.call('state');
    assert.deepEqual([s.records[1].sketchloomMagnet, s.records[1].scaleX], ['circle', 0.5]);
  });
});

describe('selections holding magnets', () => {
  test('only a selection made of magnets alone loses its handles; one holding anything else keeps them', async () => {
    await h.call('placeMagnet', 200, 200, 'star');
    await h.call('placeMagnet', 300, 200, 'circle');
    await h.call('addRect', 420, 170);
    await h.call('setTool', 'select');
    const areaSelect = async (from, to) => {
      await h.page.mouse.move(from.x, from.y);
      await h.page.mouse.down();
      await h.page.mouse.move((from.x + to.x) / 2, (from.y + to.y) / 2);
      await h.page.mouse.move(to.x, to.y);
      await h.page.mouse.up();
    };
    await areaSelect({ x: 120, y: 120 }, { x: 360, y: 280 });
    assert.deepEqual(await h.call('selectionHandles'), { count: 2, controls: false, scales: false, rotates: false });
    // The rectangle joins the same selection with a Shift-click: the handles come back.
    await h.page.keyboard.down('Shift');
    await h.page.mouse.click(460, 200);
    await h.page.keyboard.up('Shift');
    assert.deepEqual(await h.call('selectionHandles'), { count: 3, controls: true, scales: true, rotates: true });
    await h.page.mouse.click(700, 500);
    await areaSelect({ x: 120, y: 120 }, { x: 560, y: 280 });
    assert.deepEqual(await h.call('selectionHandles'), { count: 3, controls: true, scales: true, rotates: true });
  });
});

describe('magnets popover', () => {
  test('a click picks the preset and the magnet tool; a drag places the preset where it is dropped', async () => {
    const heart = 'button[data-magnet="heart"]';
    await h.page.click(heart);
    let s = await h.call('state');
    assert.deepEqual([s.tool, s.preset, s.records.length], ['magnet', 'heart', 0]);
    const box = await h.page.locator('button[data-magnet="star"]').boundingBox();
    await h.page.mouse.move(box.x + 10, box.y + 10);
    await h.page.mouse.down();
    await h.page.mouse.move(box.x + 12, box.y + 12); // under 6 px: still a click
    await h.page.mouse.move(400, 300);
    await h.page.mouse.move(300, 200);
    assert.equal(await h.page.locator('.magnet-drag-preview').count(), 1);
    await h.page.mouse.up();
    s = await h.call('state');
    assert.deepEqual([s.tool, s.preset], ['select', 'heart']);
    assert.deepEqual(s.records.map((r) => [r.sketchloomMagnet, r.left, r.top]), [['star', 300, 200]]);
    assert.equal(await h.page.locator('.magnet-drag-preview').count(), 0);
  });
});

describe('view', () => {
  test('zoom at a point, zoom in stops at 800 %, every change emits the view event', async () => {
    await h.call('zoomAt', 100, 100, 2);
    let s = await h.call('state');
    assert.deepEqual(s.view, [2, 0, 0, 2, -100, -100]);
    assert.deepEqual(s.events.at(-1), ['sketchloom:view', { zoom: 2, x: -100, y: -100, gridSize: 48 }]);
    for (let i = 0; i < 20; i++) await h.call('zoomIn');
    s = await h.call('state');
    assert.equal(s.view[0], 8);
    assert.equal(s.views, 21);
  });

  test('the wheel with Control zooms about the pointer by 0.999^deltaY; without, it pans', async () => {
    await h.page.mouse.move(200, 100);
    await h.page.keyboard.down('Control');
    await h.page.mouse.wheel(0, 100);
    await h.page.keyboard.up('Control');
    let s = await h.call('state');
    assert.ok(Math.abs(s.view[0] - 0.999 ** 100) < 1e-9);
    await h.page.mouse.wheel(30, 40);
    const before = s.view;
    s = await h.call('state');
    assert.ok(Math.abs(s.view[4] - (before[4] - 30)) < 1e-9 && Math.abs(s.view[5] - (before[5] - 40)) < 1e-9);
  });

  test('the pan tool and the middle button drag the view; fit centres the content', async () => {
    await h.call('setTool', 'pan');
    await drag({ x: 100, y: 100 }, { x: 160, y: 130 });
    let s = await h.call('state');
    assert.deepEqual([s.view[4], s.view[5]], [60, 30]);
    await h.call('setTool', 'pen');
    await drag({ x: 100, y: 100 }, { x: 90, y: 80 }, { button: 'middle' });
    s = await h.call('state');
    assert.deepEqual([s.view[4], s.view[5], s.records.length], [50, 10, 0]);
    await h.call('setTool', 'rectangle');
    await drag({ x: 300, y: 300 }, { x: 400, y: 350 });
    await h.call('fit');
    s = await h.call('state');
    const p = Math.min(205, 0.28 * 600);
    const zoom = Math.min((800 - p) / 105, (600 - p) / 55); // the box includes the 5-unit stroke
    assert.ok(Math.abs(s.view[0] - Math.min(4, zoom)) < 1e-6);
  });
});

describe('touch', () => {
  test('two fingers cancel the stroke in progress, then pan and pinch about their midpoint', async () => {
    await h.call('setTool', 'pen');
    await h.page.mouse.move(100, 100); // a stroke under way (Fabric draws from mouse events)
    await h.page.mouse.down();
    await h.page.mouse.move(150, 120);
    const s = await h.call('touch', [
      ['pointerdown', 2, 120, 110], ['pointerdown', 3, 320, 110],
      ['pointermove', 2, 140, 130], ['pointermove', 3, 340, 130], ['pointermove', 3, 540, 130], // distance 200 → 400
      ['pointerup', 2, 140, 130], ['pointerup', 3, 540, 130],
    ]);
    await h.page.mouse.up();
    const after = await h.call('state');
    assert.deepEqual([after.records, after.commits], [[], 0]);
    assert.equal(s.view[0], 2);
    // The scene point under the first midpoint (220, 110) stays under the fingers' last midpoint (340, 130).
    assert.ok(Math.abs(220 * s.view[0] + s.view[4] - 340) < 1e-6 && Math.abs(110 * s.view[0] + s.view[5] - 130) < 1e-6, `${s.view}`);
  });
});

describe('save and reopen', () => {
  test('what the tools make loads back unchanged', async () => {
    await h.call('setTool', 'rectangle');
    await drag({ x: 100, y: 100 }, { x: 180, y: 150 });
    await h.call('setTool', 'text');
    await h.page.mouse.click(300, 300);
    await h.call('placeMagnet', 500, 200, 'heart');
    await h.call('pasteImage', 50, 40, 'image/png', false, { x: 600, y: 500 });
    await h.call('setTool', 'pen');
    await drag({ x: 50, y: 400 }, { x: 250, y: 450 });
    await new Promise((done) => setTimeout(done, 100));
    assert.deepEqual(await h.call('reopen'), { partial: false, same: true, count: 5 });
  });
});

describe('on the page', () => {
  test('dock buttons, tool and brush keys, zoom keys, fit, the read-out and the rulers', async () => {
    await h.call('mount', { 'studio-rulers': 'true' }, true);
    await h.page.click('[data-tool="eraser"]');
    let s = await h.call('state');
    assert.deepEqual([s.tool, s.dockActive], ['eraser', ['eraser']]);
    await h.page.mouse.move(400, 300);
    await h.page.keyboard.press('3'); // pencil: back to the pen
    s = await h.call('state');
    assert.deepEqual([s.tool, s.brush, s.dockActive, s.penTitle], ['pen', 'pencil', ['pen'], 'Pen · Pencil (P)']);
    await h.page.keyboard.press('r');
    assert.equal((await h.call('state')).tool, 'rectangle');
    await h.page.keyboard.press('Control+=');
    s = await h.call('state');
    assert.deepEqual([s.view[0], s.zoomText], [1.2, '120%']);
    assert.ok(s.rulerInk.every((n) => n > 50), `${s.rulerInk}`);
    await h.page.keyboard.press('Control+0');
    assert.equal((await h.call('state')).zoomText, '100%');
    await drag({ x: 300, y: 300 }, { x: 400, y: 350 });
    await h.page.keyboard.press('f');
    s = await h.call('state');
    assert.notEqual(s.view[0], 1);
    await h.page.keyboard.press('Control+Shift+R');
    await h.page.keyboard.press('v');
    assert.deepEqual((await h.call('state')).dockActive, ['select']);
  });
});
