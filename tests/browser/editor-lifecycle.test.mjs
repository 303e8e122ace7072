// The built editor page in Chromium against a scripted native side: what reaches the disk is what
// the user drew in that drawing, whatever else happens meanwhile.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { SETTINGS, app, openEditorPage } from './lib/editor-page.mjs';

// A 1 × 1 PNG.
const PIXEL = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';
const rect = (left) => ({ type: 'Rect', version: '7.4.0', left, top: 40, width: 60, height: 40, fill: '#88aa44', sketchloomKind: 'shape' });
const drawing = (objects, extra = {}) => ({ version: 4, json: { version: '7.4.0', objects, ...extra }, background: 'paper', updatedAt: 1 });

/** Saves go to the scripted disk; an untitled drawing is "saved as" the next free copy name. */
function disk() {
  const saved = [];
  let copies = 0;
  return {
    saved,
    commands: {
      save_file: ({ path, text }) => {
        const target = path ?? `/drawings/copy-${++copies}.quillary`;
        saved.push({ path: target, doc: JSON.parse(text) });
        return { path: target, stamp: `stamp-${saved.length}` };
      },
    },
  };
}

/** What the active tab holds, as "Save a copy" (or the given save action) writes it. */
async function saveActive(editor, store, action = 'save-as') {
  const before = store.saved.length;
  await editor.emit('file-menu', action);
  for (let i = 0; i < 100 && store.saved.length === before; i += 1) await new Promise((r) => setTimeout(r, 50));
  await editor.idle();
  assert.equal(store.saved.length, before + 1, 'the drawing was saved');
  return store.saved.at(-1).doc;
}

/** Runs `action` in the page in the same task as the next pointer release, before anything else can happen. */
const onNextPointerUp = (editor, action) =>
  editor.page.evaluate((a) => {
    window.addEventListener('pointerup', () => window.__quillary.dispatch('file-menu', a), { once: true });
  }, action);

test('a marker stroke or pasted image still finishing when the tab changes stays in its own drawing', async () => {
  const store = disk();
  const editor = await openEditorPage({ commands: store.commands });
  try {
    const { page } = editor;
    await editor.emit('file-menu', 'new'); // a second, empty drawing; it is the active one
    await editor.idle();
    const box = await page.locator('#paper .upper-canvas').boundingBox();
    const at = (dx, dy) => [box.x + box.width / 2 + dx, box.y + box.height / 2 + dy];

    // The marker's stroke is decoded after the pointer is released; the tab changes right then.
    await page.keyboard.press('2');
    await onNextPointerUp(editor, 'prev-tab');
    await page.mouse.move(...at(-150, 0));
    await page.mouse.down();
    for (let i = 1; i <= 12; i += 1) await page.mouse.move(...at(-150 + i * 25, (i % 3) * 6));
    await page.mouse.up();
    await editor.idle();

    // A pasted image is decoded after the paste; the tab changes right then.
    const pasted = await page.evaluate(async (png) => {
      const blob = await (await fetch(png)).blob();
      const data = new DataTransfer();
      data.items.add(new File([blob], 'pixel.png', { type: 'image/png' }));
      document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true }));
      window.__quillary.dispatch('file-menu', 'next-tab');
      return true;
    }, PIXEL);
    assert.ok(pasted);
    await editor.idle();
    const second = await saveActive(editor, store);
    await editor.emit('file-menu', 'prev-tab');
    await editor.idle();
    const first = await saveActive(editor, store);

    assert.deepEqual(first.json.objects.map((o) => o.sketchloomKind), ['image'], 'the first drawing holds only the pasted image');
    assert.deepEqual(second.json.objects.map((o) => [o.sketchloomKind, o.sketchloomBrushKind]), [['stroke', 'marker']],
      'the second drawing holds only the marker stroke');
  } finally {
    await editor.close();
  }
});

test('a clip path, background or overlay image of one drawing never reaches the next', async () => {
  const store = disk();
  const framed = drawing([rect(10)], {
    clipPath: { type: 'Rect', version: '7.4.0', left: 0, top: 0, width: 300, height: 200 },
    backgroundImage: { type: 'Image', version: '7.4.0', src: PIXEL, width: 1, height: 1 },
    overlayImage: { type: 'Image', version: '7.4.0', src: PIXEL, width: 1, height: 1 },
  });
  const editor = await openEditorPage({
    commands: {
      ...store.commands,
      open_file: () => ({ path: '/drawings/framed.quillary', text: JSON.stringify(framed), stamp: 'framed' }),
    },
  });
  try {
    await editor.emit('file-menu', 'open');
    await editor.idle();
    const kept = await saveActive(editor, store);
    assert.ok(kept.json.clipPath && kept.json.backgroundImage && kept.json.overlayImage, 'the drawing keeps its own');

    await editor.emit('file-menu', 'new');
    await editor.idle();
    const fresh = await saveActive(editor, store);
    for (const key of ['clipPath', 'backgroundImage', 'overlayImage']) assert.equal(fresh.json[key], undefined, key);

    await editor.emit('file-menu', 'close-tab'); // back to the framed drawing, then away to the launcher
    await editor.idle();
    await editor.emit('file-menu', 'close-tab');
    await editor.idle();
    await editor.emit('file-menu', 'new');
    await editor.idle();
    const afterClose = await saveActive(editor, store);
    for (const key of ['clipPath', 'backgroundImage', 'overlayImage']) assert.equal(afterClose.json[key], undefined, key);
  } finally {
    await editor.close();
  }
});

test('start-up opens handed-over documents before anything the user starts; no tab binds to content it did not load', async () => {
  const store = disk();
  let imageRequested;
  const requested = new Promise((resolve) => (imageRequested = resolve));
  let releaseImage;
  const imageReleased = new Promise((resolve) => (releaseImage = resolve));
  const handed = drawing([rect(10), rect(100)]);
  const chosen = drawing([{ type: 'Image', version: '7.4.0', src: '/slow.png', left: 0, top: 0, width: 1, height: 1, sketchloomKind: 'image' }]);
  const editor = await openEditorPage({
    ready: false,
    routes: {
      '/slow.png': async (req, res) => {
        imageRequested();
        await imageReleased;
        res.writeHead(200, { 'content-type': 'image/png' }).end(Buffer.from(PIXEL.split(',')[1], 'base64'));
      },
    },
    commands: {
      ...store.commands,
      document_open_queue: () => ['/drawings/handed.quillary'],
      open_file: async ({ path }) => {
        if (path === null) return { path: '/drawings/chosen.quillary', text: JSON.stringify(chosen), stamp: 'chosen' };
        // The handed-over file answers once a user's open (if one could start) is loading.
        await Promise.race([requested, new Promise((r) => setTimeout(r, 1500))]);
        setTimeout(releaseImage, 300);
        return { path, text: JSON.stringify(handed), stamp: 'handed' };
      },
    },
  });
  try {
    const { page } = editor;
    await page.waitForFunction(() => document.body.dataset.ready === 'true');
    for (let i = 0; i < 200 && !editor.calls.some((c) => c.command === 'open_file'); i += 1) await new Promise((r) => setTimeout(r, 25));
    await editor.emit('file-menu', 'open'); // the user opens a drawing while start-up is still opening
    await editor.idle();
    await new Promise((r) => setTimeout(r, 500));
    await editor.idle();

    const labels = await page.$$eval('#tab-list .tab-canvas .tab-label', (found) => found.map((l) => l.textContent));
    assert.ok(labels.includes('handed'), 'the handed-over file is open');
    const expected = { handed: 2, chosen: 1 };
    for (const [index, label] of labels.entries()) {
      await page.locator('#tab-list .tab-canvas').nth(index).click();
      await editor.idle();
      const doc = await saveActive(editor, store);
      assert.equal(doc.json.objects.length, expected[label], `the tab of ${label} holds its file's content`);
    }
  } finally {
    releaseImage?.();
    await editor.close();
  }
});

test('texts built by code follow a language change', async () => {
  const editor = await openEditorPage();
  try {
    const { page } = editor;
    const texts = () => page.evaluate(() => ({
      magnet: document.querySelector('#magnet-popover [data-magnet="circle"]').title,
      pen: document.querySelector('#dock [data-tool="pen"]').title,
      pin: document.getElementById('sidebar-pin').title,
      paper: document.querySelector('#paper-choices .paper-name').textContent,
      status: document.getElementById('status').textContent,
    }));
    // Each language's table arrives as a chunk of its own: the texts follow once it has loaded.
    const settled = async (expected) => {
      for (let tries = 0; tries < 50; tries++) {
        const now = await texts();
        if (Object.entries(expected).every(([key, value]) => now[key] === value)) return now;
        await new Promise((done) => setTimeout(done, 100));
      }
      return texts();
    };
    assert.deepEqual(await texts(), { magnet: 'Coral Disc', pen: 'Pen · Pen (P)', pin: 'Pin sidebar', paper: 'Dots', status: 'Local draft' });
    await editor.emit('settings-changed', { ...SETTINGS, language: 'de' });
    const german = { magnet: 'Korallenscheibe', pen: 'Stift · Stift (P)', pin: 'Seitenleiste anheften', paper: 'Punkte', status: 'Lokaler Entwurf' };
    assert.deepEqual(await settled(german), german);
    await editor.emit('file-menu', 'sidebar-pin');
    await editor.emit('settings-changed', { ...SETTINGS, language: 'zh' });
    assert.equal((await settled({ pin: '取消固定侧边栏' })).pin, '取消固定侧边栏');
  } finally {
    await editor.close();
  }
});

test('each copy of the sample is a drawing of its own; a settings window that fails to open says so', async () => {
  const store = disk();
  const editor = await openEditorPage({ commands: { ...store.commands, open_settings: () => { throw '设置窗口无法打开'; } } });
  try {
    const { page } = editor;
    const ids = [];
    for (let copy = 0; copy < 2; copy += 1) {
      await editor.emit('file-menu', 'example');
      await editor.idle();
      ids.push((await saveActive(editor, store, 'save')).documentId); // a first save keeps the drawing's id
    }
    assert.equal(new Set(ids).size, 2, `two copies, two documentIds: ${ids}`);
    assert.ok(!ids.includes('eb41677d-7ab0-47b0-b0bf-a846d4e66542'), 'not the id stored in the sample file');

    await page.locator('.icon-button[data-action="settings"]').click();
    await page.waitForFunction(() => !document.getElementById('message').hidden);
    assert.equal(await page.textContent('#message'), '设置窗口无法打开');
  } finally {
    await editor.close();
  }
});

test('menu commands given during start-up wait for it and run in order; a held New Drawing is what the user sees first', async () => {
  const early = `window.__quillary.dispatch('file-menu', 'new');`; // before the studio listens, as at a cold start
  const cases = [
    { name: 'Ctrl+N before and during the first open', mode: 'blank', handed: ['/drawings/handed.quillary'], atStart: early, during: ['new'],
      tabs: ['canvas:handed', 'canvas:Untitled', 'canvas:Untitled*'] },
    // The launcher is up before the command arrives: the drawing opens beside it, as its own button does.
    { name: 'the desktop\'s New Drawing starting the application on the launcher', mode: 'launcher', handed: [], atStart: early, during: [],
      tabs: ['launcher:Start', 'canvas:Untitled*'] },
    { name: 'the desktop\'s New Drawing starting the application on a blank drawing', mode: 'blank', handed: [], atStart: early, during: [],
      tabs: ['canvas:Untitled*'] },
    { name: 'nothing held', mode: 'launcher', handed: [], atStart: '', during: [], tabs: ['launcher:Start*'] },
  ];
  for (const { name, mode, handed, atStart, during, tabs } of cases) {
    let release;
    const gate = new Promise((resolve) => (release = resolve));
    const editor = await openEditorPage({
      ready: false,
      atStart,
      commands: {
        get_settings: () => ({ ...SETTINGS, launchMode: mode }),
        document_open_queue: () => handed.splice(0),
        open_file: async ({ path }) => {
          await gate;
          return { path, text: JSON.stringify(drawing([rect(10)])), stamp: 'handed' };
        },
      },
    });
    try {
      const { page } = editor;
      await page.waitForFunction(() => document.body.dataset.ready === 'true');
      if (during.length) {
        for (let i = 0; i < 200 && !editor.calls.some((c) => c.command === 'open_file'); i += 1) await new Promise((r) => setTimeout(r, 25));
        for (const action of during) await editor.emit('file-menu', action);
      }
      release();
      // Kind and name of each tab; * marks the active one.
      const shown = () => page.$$eval('#tab-list .tab', (found) => found.map((tab) =>
        `${tab.classList.contains('tab-launcher') ? 'launcher' : 'canvas'}:${tab.querySelector('.tab-label').textContent}${tab.classList.contains('active') ? '*' : ''}`));
      for (let i = 0; i < 100 && (await shown()).length < tabs.length; i += 1) await new Promise((r) => setTimeout(r, 50));
      await new Promise((r) => setTimeout(r, 300));
      await editor.idle();
      assert.deepEqual(await shown(), tabs, name);
    } finally {
      release();
      await editor.close();
    }
  }
});

test('a click on the start view before the studio has loaded does what it does afterwards', async () => {
  const studioChunk = readdirSync(join(app, 'chunks')).find((name) => name.startsWith('studio-'));
  const recent = [{ path: '/drawings/plan.quillary', name: 'plan', openedAt: Date.now() - 60_000, background: 'paper' }];
  const cases = [
    { name: 'New canvas', target: '#launcher [data-launch="launcher-new-canvas"]' },
    { name: 'a recent drawing', target: '#launcher .launcher-doc[data-path="/drawings/plan.quillary"]' },
  ];
  const shown = (page) => page.$$eval('#tab-list .tab', (found) => found.map((tab) =>
    `${tab.classList.contains('tab-launcher') ? 'launcher' : 'canvas'}:${tab.querySelector('.tab-label').textContent}${tab.classList.contains('active') ? '*' : ''}`));
  for (const { name, target } of cases) {
    const results = [];
    for (const held of [false, true]) {
      let release;
      const gate = new Promise((resolve) => (release = resolve));
      if (!held) release();
      const editor = await openEditorPage({
        ready: false,
        atStart: `localStorage.setItem('recent-drawings', ${JSON.stringify(JSON.stringify(recent))});`,
        // The studio's code arrives only when the test lets it.
        routes: {
          [`/chunks/${studioChunk}`]: async (req, res) => {
            await gate;
            res.writeHead(200, { 'content-type': 'text/javascript; charset=utf-8' }).end(readFileSync(join(app, 'chunks', studioChunk)));
          },
        },
        commands: {
          get_settings: () => ({ ...SETTINGS, launchMode: 'launcher' }),
          open_file: ({ path }) => ({ path, text: JSON.stringify(drawing([rect(10)])), stamp: 'plan' }),
        },
      });
      try {
        const { page } = editor;
        await page.waitForSelector(target);
        if (!held) await editor.idle();
        assert.equal(await page.evaluate(() => document.body.dataset.ready === 'true'), !held, 'the studio has loaded only when not held');
        // A hand's click at the button's place: no wait for the page to take it.
        const box = await page.locator(target).boundingBox();
        await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
        release();
        for (let i = 0; i < 60 && (await shown(page)).length < 2; i += 1) await new Promise((r) => setTimeout(r, 50));
        await editor.idle();
        results.push(await shown(page));
      } finally {
        release();
        await editor.close();
      }
    }
    assert.ok(results[0].length > 1, `${name} opens a drawing: ${results[0]}`);
    assert.deepEqual(results[1], results[0], `${name}, clicked while the studio loads`);
  }
});

test('a tool call sent while the page is still loading is answered once it is ready', async () => {
  const store = disk();
  const editor = await openEditorPage({
    commands: store.commands,
    ready: false,
    atStart: `window.__quillary.dispatch('mcp-command', { id: 'early', tool: 'canvas_add_elements',
      arguments: { elements: [{ type: 'rectangle', x: 10, y: 10, width: 50, height: 40 }] } });`,
  });
  try {
    await editor.idle();
    let reply;
    for (let i = 0; i < 200 && !reply; i += 1) {
      reply = editor.calls.find((c) => c.command === 'mcp_reply' && c.args.id === 'early')?.args;
      if (!reply) await new Promise((r) => setTimeout(r, 50));
    }
    assert.ok(reply, 'the early tool call was answered');
    assert.equal(reply.ok, true, reply.error);
    assert.equal((await saveActive(editor, store)).json.objects.length, 1, 'the rectangle is in the drawing');
  } finally {
    await editor.close();
  }
});

test('typing a filter in the sidebar reads each folder once, not once per key', async () => {
  const folders = ['alpha', 'beta', 'gamma'];
  const listed = [];
  const editor = await openEditorPage({
    commands: {
      workspace: () => [{ id: 'default', name: 'Work', roots: ['/w'] }],
      list_folder: ({ path }) => {
        listed.push(path);
        if (path === '/w') return folders.map((name) => ({ path: `/w/${name}`, name, folder: true }));
        return [{ path: `${path}/plan.quillary`, name: 'plan.quillary', folder: false },
          { path: `${path}/notes.quillary`, name: 'notes.quillary', folder: false }];
      },
    },
  });
  try {
    await editor.page.click('#sidebar-trigger');
    await editor.page.waitForSelector('#library-tree .tree-row');
    listed.length = 0;
    await editor.page.click('#library-filter');
    await editor.page.keyboard.type('plan', { delay: 30 });
    await editor.page.waitForFunction(() => document.querySelectorAll('#library-tree .tree-drawing').length === 3);
    const perFolder = Object.fromEntries(['/w', ...folders.map((f) => `/w/${f}`)].map((p) => [p, listed.filter((l) => l === p).length]));
    assert.deepEqual(perFolder, { '/w': 1, '/w/alpha': 1, '/w/beta': 1, '/w/gamma': 1 });
  } finally {
    await editor.close();
  }
});

for (const [how, ask] of [['the window\'s close button', ['close-requested']], ['the menu\'s Quit', ['file-menu', 'quit']]]) {
  test(`a quit asked for by ${how} while a save dialog is open says so and quits once the dialog is answered`, async () => {
    let answer;
    const editor = await openEditorPage({
      commands: { save_file: () => new Promise((resolve) => (answer = resolve)) },
    });
    try {
      await editor.emit('file-menu', 'save-as');
      await editor.page.waitForFunction(() => document.getElementById('studio').inert);
      await editor.emit(...ask);
      const message = await editor.page.evaluate(() => document.getElementById('message').textContent);
      assert.equal(message, 'Quillary quits once the current step is done');
      await new Promise((r) => setTimeout(r, 300));
      const destroyed = () => editor.calls.some((c) => JSON.stringify(c.window ?? '').includes('destroy'));
      assert.ok(!destroyed(), 'nothing closes while the dialog is open');
      answer(null); // the user cancels the save dialog
      for (let i = 0; i < 100 && !destroyed(); i += 1) await new Promise((r) => setTimeout(r, 50));
      assert.ok(destroyed(), 'the window closes once the dialog is answered');
    } finally {
      await editor.close();
    }
  });
}
