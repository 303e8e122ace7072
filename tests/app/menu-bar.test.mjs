// The menu bar as the window shows it, read from the accessibility tree: present from the first
// frame, and relabelled in place when the interface language changes.
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { once } from 'node:events';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { promisify } from 'node:util';
import { launchApp, waitFor } from './lib/app.mjs';

const run = promisify(execFile);
const script = join(import.meta.dirname, 'lib/menu-bar.py');

// A session bus of its own: the accessibility bus it starts stays out of the other tests' session.
let app, bus, env;
before(async () => {
  bus = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], { stdio: ['ignore', 'pipe', 'ignore'] });
  const [address] = await once(bus.stdout, 'data');
  env = { ...process.env, DBUS_SESSION_BUS_ADDRESS: address.toString().trim() };
  app = await launchApp({ env: { GTK_A11Y: 'atspi', DBUS_SESSION_BUS_ADDRESS: env.DBUS_SESSION_BUS_ADDRESS } });
});
after(async () => {
  await app?.close();
  bus?.kill();
});

const shownMenus = async () => JSON.parse((await run('/usr/bin/python3', [script, String(await app.appPid())], { env })).stdout);

test('the main window shows the menu bar, in the interface language', async () => {
  const settings = (await app.invoke('get_settings')).value;
  try {
    for (const [language, expected] of [
      ['en', ['Quillary', 'File', 'Edit', 'View']],
      ['ar', ['Quillary', 'ملف', 'تحرير', 'عرض']],
    ]) {
      assert.equal((await app.invoke('save_settings', { settings: { ...settings, language } })).ok, true);
      const shown = await waitFor(async () => {
        const labels = await shownMenus();
        return expected.every((title) => labels.includes(title)) ? labels : null;
      }, { what: `the ${language} menu bar`, timeout: 20000 }).catch(async () => shownMenus());
      for (const title of expected) assert.ok(shown.includes(title), `${title} missing from [${shown}]`);
      // Arabic reads right to left: the menus follow one another leftwards.
      const lefts = JSON.parse((await run('/usr/bin/python3', [script, String(await app.appPid()), '--left'], { env })).stdout);
      const order = expected.map((title) => lefts.find(([name]) => name === title)[1]);
      const rightwards = order.every((x, i) => i === 0 || x > order[i - 1]);
      const leftwards = order.every((x, i) => i === 0 || x < order[i - 1]);
      assert.ok(language === 'ar' ? leftwards : rightwards, `${language}: ${JSON.stringify(lefts)}`);
    }
  } finally {
    await app.invoke('save_settings', { settings });
  }
});
