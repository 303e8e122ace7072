// The shell of the real application: embedded page, command channel, window rules, menu events.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { after, before, test } from 'node:test';
import { promisify } from 'node:util';
import { launchApp, waitFor } from './lib/app.mjs';

const run = promisify(execFile);

let app;
before(async () => {
  app = await launchApp();
});
after(async () => app?.close());

test('the main window shows the embedded editor page with its security policy', async () => {
  const { driver } = app;
  assert.equal(await driver.getCurrentUrl(), 'quillary://app/index.html');
  assert.match(await driver.getTitle(), /Quillary$/);
  assert.ok(await driver.executeScript('return !!document.getElementById("editor")'));
  // The policy forbids inline script: an injected inline script never runs.
  const inlineRan = await driver.executeScript(`
    const s = document.createElement('script');
    s.textContent = 'window.__inlineRan = true';
    document.head.appendChild(s);
    return window.__inlineRan === true;`);
  assert.equal(inlineRan, false);
});

test('invoke answers with the value, or with the error text as a plain string', async () => {
  assert.deepEqual(await app.invoke('open_settings'), { ok: true, value: null });
  const unknown = await app.invoke('Show_Stats');
  assert.equal(unknown.ok, false);
  assert.equal(typeof unknown.error, 'string');
  assert.match(unknown.error, /Show_Stats/);
  const bad = await app.invoke('list_folder', { path: 42 });
  assert.equal(bad.ok, false);
  assert.match(bad.error, /path/);
});

test('the settings window: refused by main-only commands, raised not duplicated, closed by its own Ctrl+W', async () => {
  const { driver } = app;
  const main = await driver.getWindowHandle();
  await app.activateMenu('settings'); // already open from the previous test: raised
  const handles = await waitFor(async () => {
    const all = await driver.getAllWindowHandles();
    return all.length > 1 ? all : null;
  }, { what: 'the settings window' });
  assert.equal(handles.length, 2);
  await driver.switchTo().window(handles.find((h) => h !== main));
  await waitFor(() => driver.executeScript('return document.readyState === "complete" && !!window.__quillary'));
  assert.equal(await driver.getCurrentUrl(), 'quillary://app/settings.html');
  assert.deepEqual(await app.invoke('list_folder', { path: '/' }), { ok: false, error: '此窗口只支持观看' });
  const settingsTitle = await driver.getTitle();
  await driver.switchTo().window(main);

  // Ctrl+W with the editor focused is the editor's; with the settings window focused it closes that window.
  await app.record('file-menu');
  await app.pressKeys('ctrl+w');
  assert.deepEqual(await app.waitForEvent('file-menu'), ['close-tab']);
  await app.pressKeys('ctrl+w', settingsTitle); // the native title is the page's
  await waitFor(async () => (await driver.getAllWindowHandles()).length === 1, { what: 'the settings window to close' });
  assert.deepEqual(await app.events('file-menu'), ['close-tab']);
});

test('menu items activated over D-Bus reach the editor as file-menu', async () => {
  const before = (await app.events('file-menu')).length;
  await app.activateMenu('save');
  await app.activateMenu('launcher');
  assert.deepEqual((await app.waitForEvent('file-menu', before + 2)).slice(before), ['save', 'launcher']);
});

// The physical keys, by X keycode (evdev + 8): what a user's hand presses whatever the layout says.
const KEY_S = 39;
const KEY_X = 53;

for (const { layout, typed } of [
  { layout: 'us', typed: 'x' },
  { layout: 'ru', typed: 'ч' },
  { layout: 'ara', typed: 'ء' },
]) {
  test(`on the ${layout} layout the physical Ctrl+S runs the menu action once and never reaches the page as a key`, async () => {
    const { driver } = app;
    await driver.executeScript(`
      if (!window.__keys) window.addEventListener('keydown', (e) => window.__keys.push((e.ctrlKey ? 'ctrl+' : '') + e.key), true);
      window.__keys = [];`);
    await app.record('file-menu');
    const before = (await app.events('file-menu')).length;
    await app.setLayout(layout);
    try {
      await app.pressKeys(`ctrl+${KEY_S}`);
      await app.pressKeys(String(KEY_X)); // an ordinary key still reaches the page, in the layout's letter
      const keys = await waitFor(async () => {
        const seen = await driver.executeScript('return window.__keys');
        return seen.includes(typed) ? seen : null;
      }, { what: 'the plain key' });
      const menu = (await app.events('file-menu')).slice(before);
      assert.deepEqual(menu, ['save']);
      assert.ok(!keys.some((k) => k.startsWith('ctrl+')), `the page saw ${keys}`);
    } finally {
      await app.setLayout('us');
    }
  });
}

test('the settings window is titled in the interface language, and follows a change', async () => {
  const { driver } = app;
  const settings = (await app.invoke('get_settings')).value;
  const shown = (title) => run('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`]).then(() => true, () => false);
  try {
    assert.equal((await app.invoke('save_settings', { settings: { ...settings, language: 'ar' } })).ok, true);
    await app.activateMenu('settings');
    await waitFor(() => shown('إعدادات Quillary'), { what: 'the Arabic title' });
    for (const [language, title] of [['en', 'Quillary Settings'], ['zh', 'Quillary 设置']]) {
      assert.equal((await app.invoke('save_settings', { settings: { ...settings, language } })).ok, true);
      await waitFor(() => shown(title), { what: `the ${language} title` });
    }
    await app.pressKeys('ctrl+w', 'Quillary 设置');
    await waitFor(async () => (await driver.getAllWindowHandles()).length === 1, { what: 'the settings window to close' });
  } finally {
    await app.invoke('save_settings', { settings });
  }
});

test('the menu bar speaks the interface language chosen in the settings', async () => {
  const settings = (await app.invoke('get_settings')).value;
  const titles = async () => (await app.menuBar()).filter((label) => !label.includes('/'));
  try {
    for (const [language, expected] of [
      ['en', ['Quillary', 'File', 'Edit', 'View']],
      ['ar', ['Quillary', 'ملف', 'تحرير', 'عرض']],
      ['zh', ['Quillary', '文件', '编辑', '视图']],
    ]) {
      assert.equal((await app.invoke('save_settings', { settings: { ...settings, language } })).ok, true);
      await waitFor(async () => JSON.stringify(await titles()) === JSON.stringify(expected), { what: `${language} menus` });
    }
    const zh = await app.menuBar();
    assert.ok(zh.includes('文件/另存为…') && zh.includes('Quillary/退出 Quillary'), zh.join(', '));
    await app.invoke('save_settings', { settings: { ...settings, language: 'ar' } });
    await waitFor(async () => (await app.menuBar()).includes('ملف/حفظ باسم…'), { what: 'the Arabic items' });
  } finally {
    await app.invoke('save_settings', { settings });
  }
});
