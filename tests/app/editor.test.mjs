// The editor page in the real application: tabs, opening, saving, automatic saving, conflicts,
// the tab limit, settings, drops, and screenshots of the finished page in light and dark.
import assert from 'node:assert/strict';
import { readFileSync, unlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { waitFor } from './lib/app.mjs';
import { answerDialogs, assertPainted, launchEditor, openEmptyDrawing, openThroughDialog, pageState, screenshot, waitForSaved } from './lib/editor.mjs';

const drawing = (objects = [], extra = {}) =>
  JSON.stringify({ version: 4, json: { version: '7.4.0', objects }, background: 'grid', updatedAt: 1, ...extra });
const rect = { type: 'Rect', version: '7.4.0', left: 80, top: 60, width: 240, height: 140, fill: '#e8eefb', stroke: '#3574d4', strokeWidth: 3 };
let app, work, answers, editor;

before(async () => {
  editor = await launchEditor('quillary-editor-');
  ({ app, work, answers } = editor);
});
after(async () => editor?.close());

test('opening the same path twice keeps one tab and does not read the file again', async () => {
  const path = join(work, 'twice.quillary');
  writeFileSync(path, drawing([rect]));
  await openThroughDialog(app, answers, path);
  let state = await pageState(app);
  assert.equal(state.active, 'twice');
  assert.equal(state.status, 'Opened from disk');
  unlinkSync(path); // a second read would now fail with a message
  await app.activateMenu('launcher');
  await waitFor(() => app.driver.executeScript('return document.getElementById("studio").classList.contains("launcher-active")'));
  await app.driver.executeScript(`document.querySelector('.launcher-doc[title="${path}"]').click()`);
  state = await waitFor(async () => ((s) => (s.active === 'twice' ? s : null))(await pageState(app)));
  assert.deepEqual(state.tabs.filter((name) => name === 'twice'), ['twice']);
  assert.equal(state.message, null);
});

test('a version 2 file opens unbound and its first save goes through the save dialog', async () => {
  const path = join(work, 'sketch.quillary');
  const legacy = JSON.stringify({ version: 2, items: [] });
  writeFileSync(path, legacy);
  await openThroughDialog(app, answers, path);
  assert.equal((await pageState(app)).status, 'Local draft');
  const target = join(work, 'sketch-v4.quillary');
  answerDialogs(answers, target);
  await app.activateMenu('save');
  const state = await waitFor(async () => ((s) => (s.status === 'Saved to disk' ? s : null))(await pageState(app)));
  assert.equal(state.active, 'sketch-v4');
  assert.equal(readFileSync(answers, 'utf8'), '', 'the save dialog was shown');
  assert.equal(readFileSync(path, 'utf8'), legacy, 'the old file is untouched');
  assert.equal(JSON.parse(readFileSync(target, 'utf8')).version, 4);
});

test('zooming a saved drawing makes it dirty and saves it 400 ms later; a change on disk then blocks saving', async () => {
  const path = join(work, 'plan.quillary');
  writeFileSync(path, drawing([rect]));
  await openThroughDialog(app, answers, path);
  const zoomIn = `document.querySelector('[data-action="zoom-in"]').click();
                  return document.getElementById('studio').dataset.docState;`;
  assert.equal(await app.driver.executeScript(zoomIn), 'dirty');
  await waitFor(async () => (await pageState(app)).status === 'Saved to disk', { what: 'the automatic save' });
  assert.equal(JSON.parse(readFileSync(path, 'utf8')).viewport.zoom, 1.2);

  writeFileSync(path, drawing([], { background: 'slate' })); // another program changes the file
  await app.driver.executeScript(zoomIn);
  const state = await waitFor(async () => ((s) => (s.docState === 'error' ? s : null))(await pageState(app)));
  assert.equal(state.status, 'Could not save to disk. You can save a copy.');
  assert.equal(state.badge, 'Save failed');
  assert.equal(state.message, '磁盘版本已更改，请另存副本');
  await app.driver.executeScript(zoomIn);
  await new Promise((r) => setTimeout(r, 900));
  assert.equal(JSON.parse(readFileSync(path, 'utf8')).background, 'slate', 'automatic saving stays blocked');
  assert.equal((await pageState(app)).docState, 'error');
});

test('the tab limit refuses a new tab, but a pristine tab is replaced instead', async () => {
  await app.record('settings-changed');
  const tabs = (await pageState(app)).canvasTabs;
  const limit = async (max) => {
    const current = await app.invoke('get_settings');
    const seen = (await app.events('settings-changed')).length;
    assert.equal((await app.invoke('save_settings', { settings: { ...current.value, maxOpenTabs: max } })).ok, true);
    await app.waitForEvent('settings-changed', seen + 1);
  };
  await limit(tabs);
  const path = join(work, 'limit.quillary');
  writeFileSync(path, drawing());
  answerDialogs(answers, path);
  await app.activateMenu('open');
  const refused = await waitFor(async () => ((s) => (s.message?.startsWith('Open tab limit') ? s : null))(await pageState(app)));
  assert.equal(refused.message, `Open tab limit reached (${tabs}). Close a tab or raise the limit in Settings → General.`);
  assert.equal(refused.canvasTabs, tabs);

  await limit(tabs + 1);
  await app.activateMenu('new');
  await waitFor(async () => (await pageState(app)).canvasTabs === tabs + 1);
  await openThroughDialog(app, answers, path);
  const state = await pageState(app);
  assert.equal(state.canvasTabs, tabs + 1);
  assert.equal(state.active, 'limit');
  assert.ok(!state.tabs.includes('Untitled'), 'the pristine tab was reused');
  await limit(20);
});

test('dropping an image on the launcher opens a new drawing holding the image', async () => {
  const image = join(work, 'dot.png');
  writeFileSync(image, Buffer.from(
    'iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAYAAAAf8/9hAAAAHElEQVQ4jWNgYGD4z0ABYBo1YNSAUQNGDRgMBgAhKAEfwLkTgQAAAABJRU5ErkJggg==', 'base64'));
  await app.activateMenu('launcher');
  await waitFor(() => app.driver.executeScript('return document.getElementById("studio").classList.contains("launcher-active")'));
  const before = (await pageState(app)).canvasTabs;
  await app.dropFiles([image], 400, 300);
  const state = await waitFor(async () => ((s) => (s.canvasTabs === before + 1 && s.docState === 'dirty' ? s : null))(await pageState(app)));
  assert.equal(state.launcher, false);
  assert.equal(state.active, 'Untitled');
  // Saving it shows that the drawing holds the image.
  const target = join(work, 'dropped.quillary');
  answerDialogs(answers, target);
  await app.activateMenu('save');
  await waitFor(async () => (await pageState(app)).status === 'Saved to disk');
  const [object] = JSON.parse(readFileSync(target, 'utf8')).json.objects;
  assert.equal(object.type, 'Image');
  assert.match(object.src, /^data:image\/png;base64,/);
});

test('a dropped image lands centred under the pointer, not a menu bar lower', async () => {
  const image = join(work, 'pin.png');
  writeFileSync(image, Buffer.from(
    'iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAYAAAAf8/9hAAAAHElEQVQ4jWNgYGD4z0ABYBo1YNSAUQNGDRgMBgAhKAEfwLkTgQAAAABJRU5ErkJggg==', 'base64'));
  const path = await openEmptyDrawing(editor, 'landing', 'white');
  await app.driver.executeScript(`
    window.__pointer = null;
    window.addEventListener('pointermove', (e) => { window.__pointer = [e.clientX, e.clientY]; }, true);`);
  await app.dropFiles([image], 520, 380);
  // Where the page itself saw the real pointer.
  const [px, py] = await waitFor(() => app.driver.executeScript('return window.__pointer'), { what: 'the pointer over the page' });
  await waitFor(async () => (await pageState(app)).docState === 'dirty', { what: 'the image' });
  await app.activateMenu('save');
  const [object] = await waitForSaved(path, 1);
  const { viewport = { x: 0, y: 0, zoom: 1 } } = JSON.parse(readFileSync(path, 'utf8'));
  const [left, top] = await app.driver.executeScript(
    'const r = document.querySelector(".upper-canvas").getBoundingClientRect(); return [r.left, r.top];');
  const centre = [
    left + viewport.x + (object.left + (object.width * object.scaleX) / 2) * viewport.zoom,
    top + viewport.y + (object.top + (object.height * object.scaleY) / 2) * viewport.zoom,
  ];
  assert.ok(Math.abs(centre[0] - px) <= 1.5 && Math.abs(centre[1] - py) <= 1.5,
    `image centred at ${centre.map(Math.round)}, pointer at ${[px, py]}`);
});

test('the settings window saves corrected values and the editor follows them', async () => {
  const { driver } = app;
  const main = await driver.getWindowHandle();
  await app.record('settings-changed');
  const seen = (await app.events('settings-changed')).length;
  await app.activateMenu('settings');
  const handle = await waitFor(async () => (await driver.getAllWindowHandles()).find((h) => h !== main), { what: 'the settings window' });
  await driver.switchTo().window(handle);
  try {
    await waitFor(() => driver.executeScript('return document.getElementById("defaultStrokeWidth").value !== ""'), { what: 'the record' });
    await driver.executeScript(`
      document.querySelector('[data-tab="canvas"]').click();
      const field = document.getElementById('defaultStrokeWidth');
      field.value = '500';
      field.dispatchEvent(new Event('change'));`);
    await waitFor(() => driver.executeScript('return document.getElementById("defaultStrokeWidth").value === "80"'));
    await driver.executeScript(`document.querySelector('[data-appearance="dark"]').click()`);
    await waitFor(() => driver.executeScript('return document.documentElement.dataset.appearance === "dark"'));
    const settingsPicture = await screenshot('settings-dark.png', 'Quillary.*设置|Quillary Settings');
    assertPainted(settingsPicture, 'the settings window');
    assert.ok(settingsPicture.brightness < 0.4, `the dark settings window is dark: ${settingsPicture.brightness}`);
  } finally {
    await driver.switchTo().window(main);
  }
  const records = await app.waitForEvent('settings-changed', seen + 2);
  assert.equal(records[seen].defaultStrokeWidth, 80);
  assert.equal(records[seen + 1].appearance, 'dark');
  await waitFor(() => driver.executeScript('return document.documentElement.dataset.appearance === "dark"'));
  assert.deepEqual(JSON.parse(readFileSync(join(app.dataDir, 'settings.json'), 'utf8')).defaultStrokeWidth, 80);
});

test('screenshots of the editor in light and dark appearance', async () => {
  const { driver } = app;
  const settings = (await app.invoke('get_settings')).value;
  const pictures = {};
  for (const appearance of ['dark', 'light']) {
    await app.invoke('save_settings', { settings: { ...settings, appearance, maxOpenTabs: 20 } });
    await waitFor(() => driver.executeScript('return document.documentElement.dataset.appearance === arguments[0]', appearance));
    await driver.executeScript(`document.querySelector('[data-action="example"]').click()`);
    await waitFor(async () => (await pageState(app)).active === 'Waveform Study');
    pictures[`editor-${appearance}`] = await screenshot(`editor-${appearance}.png`);
    await app.activateMenu('launcher');
    await waitFor(() => driver.executeScript('return document.getElementById("studio").classList.contains("launcher-active")'));
    pictures[`launcher-${appearance}`] = await screenshot(`launcher-${appearance}.png`);
  }
  for (const [name, picture] of Object.entries(pictures)) assertPainted(picture, name);
  for (const view of ['editor', 'launcher']) {
    const [dark, light] = [pictures[`${view}-dark`], pictures[`${view}-light`]];
    assert.ok(dark.brightness + 0.1 < light.brightness, `the ${view} is darker in dark appearance: ${dark.brightness} vs ${light.brightness}`);
  }
});

test('Ctrl+Tab and Ctrl+Shift+Tab typed on the keyboard move through the tabs, every press', async () => {
  for (let i = 0; i < 2; i += 1) await app.activateMenu('new');
  const activeIndex = () => app.driver.executeScript(
    'return [...document.querySelectorAll("#tab-list .tab")].findIndex((tab) => tab.classList.contains("active"))');
  const count = await app.driver.executeScript('return document.querySelectorAll("#tab-list .tab").length');
  assert.ok(count >= 3, `${count} tabs`);
  let expected = await activeIndex();
  for (const [keys, step] of [['ctrl+Tab', 1], ['ctrl+Tab', 1], ['ctrl+Tab', 1], ['ctrl+shift+Tab', -1], ['ctrl+shift+Tab', -1]]) {
    expected = (expected + step + count) % count;
    await app.pressKeys(keys);
    await waitFor(async () => (await activeIndex()) === expected, { what: `${keys} to tab ${expected}` });
  }
});
