// `cmake --install` into a temporary prefix, then the installed files as a desktop would use them:
// the entry and metainfo validate, the icon comes in every size, the file type is recognised, the
// installed executable serves MCP without the GUI libraries, the thumbnailer renders through its
// entry, and a start-up that cannot happen ends with a failure status.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { promisify } from 'node:util';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

const run = promisify(execFile);
const root = resolve(import.meta.dirname, '../..');
const build = process.env.QUILLARY_BUILD ?? join(root, 'build');
const fixture = join(root, 'tests/preview/fixtures/flowchart-blueprint.quillary');
const ID = 'com.quillary.studio';
let prefix, home;

/** Width and height from a PNG's header. */
const pngSize = (bytes) => {
  assert.equal(bytes.subarray(1, 4).toString(), 'PNG');
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
};

/** Runs a program to its end; resolves with its status and output instead of throwing. */
const outcome = (file, args, options = {}) =>
  run(file, args, { timeout: 30000, ...options }).then(
    ({ stdout, stderr }) => ({ code: 0, stdout, stderr }),
    (error) => ({ code: error.code, stdout: error.stdout ?? '', stderr: error.stderr ?? '' }),
  );

/** An environment with no display to open and a private home. */
const headless = () => {
  const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, '.config') };
  for (const name of ['DISPLAY', 'WAYLAND_DISPLAY', 'SKETCHLOOM_MCP_BRIDGE']) delete env[name];
  return env;
};

before(async () => {
  prefix = mkdtempSync(join(tmpdir(), 'quillary-prefix-'));
  home = mkdtempSync(join(tmpdir(), 'quillary-home-'));
  await run('cmake', ['--install', build, '--prefix', prefix], { timeout: 120000 });
});
after(() => {
  rmSync(prefix, { recursive: true, force: true });
  rmSync(home, { recursive: true, force: true });
});

test('the desktop entry and the metainfo validate, and name the app, its icon and its file type', async () => {
  const entry = join(prefix, `share/applications/${ID}.desktop`);
  const metainfo = join(prefix, `share/metainfo/${ID}.metainfo.xml`);
  const validated = await outcome('desktop-file-validate', [entry]);
  assert.equal(validated.code, 0, validated.stdout + validated.stderr);
  assert.doesNotMatch(validated.stdout, /error/i);
  const checked = await outcome('appstreamcli', ['validate', '--no-net', metainfo]);
  assert.equal(checked.code, 0, checked.stdout + checked.stderr);

  // The main group's keys: the desktop actions' groups after it have their own Name and Exec.
  const main = readFileSync(entry, 'utf8').split(/^\[Desktop Action /m)[0];
  const keys = Object.fromEntries(main.split('\n').filter((l) => l.includes('=')).map((l) => l.split(/=(.*)/s).slice(0, 2)));
  assert.equal(keys.Exec, 'sketchloom-desktop %U');
  assert.equal(keys.Icon, ID);
  assert.equal(keys.MimeType, 'application/x-quillary;');
  // Described in every language the interface speaks.
  const languages = readdirSync(join(root, 'web/src/i18n/tables')).map((f) => f.match(/^([a-z]{2})\.ts$/)?.[1]).filter(Boolean);
  for (const language of languages.filter((l) => l !== 'en'))
    for (const key of ['GenericName', 'Comment', 'Keywords']) assert.ok(keys[`${key}[${language}]`], `${key}[${language}] missing`);
  const info = readFileSync(metainfo, 'utf8');
  assert.match(info, new RegExp(`<launchable type="desktop-id">${ID}.desktop</launchable>`));
  assert.match(info, /<mediatype>application\/x-quillary<\/mediatype>/);
  assert.match(info, /<release version="1.0.0"/);
});

test('the icon is installed scalable and at every usual size', () => {
  const icons = join(prefix, 'share/icons/hicolor');
  assert.match(readFileSync(join(icons, `scalable/apps/${ID}.svg`), 'utf8'), /<svg[\s>]/);
  for (const size of [16, 24, 32, 48, 64, 128, 256, 512])
    assert.deepEqual(pngSize(readFileSync(join(icons, `${size}x${size}/apps/${ID}.png`))), [size, size], `${size} px`);
});

test('the file type recognises .quillary and .sketchloom files by name', async () => {
  const share = join(prefix, 'share');
  await run('update-mime-database', [join(share, 'mime')]);
  const folder = mkdtempSync(join(home, 'files-'));
  for (const name of ['a.quillary', 'B.SKETCHLOOM', 'c.json']) {
    writeFileSync(join(folder, name), '{}');
    const { stdout } = await run('gio', ['info', '-a', 'standard::content-type', join(folder, name)], {
      env: { ...headless(), XDG_DATA_DIRS: `${share}:/usr/share`, XDG_DATA_HOME: join(home, 'nothing') },
    });
    assert.match(stdout, name === 'c.json' ? /application\/json/ : /content-type: application\/x-quillary/, name);
  }
});

test('the installed executable serves MCP over standard input without loading GTK or WebKit', async () => {
  const transport = new StdioClientTransport({
    command: join(prefix, 'bin/sketchloom-desktop'), args: ['--mcp'], env: headless(), stderr: 'pipe',
  });
  const client = new Client({ name: 'install-test', version: '1.0.0' });
  await client.connect(transport);
  try {
    const { tools } = await client.listTools();
    assert.ok(tools.some((tool) => tool.name === 'workspace_list'));
    const maps = readFileSync(`/proc/${transport.pid}/maps`, 'utf8');
    for (const library of ['libgtk-4', 'libwebkitgtk', 'libjavascriptcoregtk', 'quillary-studio'])
      assert.ok(!maps.includes(library), `the proxy loaded ${library}`);
    const answer = await client.callTool({ name: 'workspace_list', arguments: {} });
    assert.deepEqual(answer, {
      content: [{ type: 'text', text: '未找到 Quillary 运行时桥接信息，请先启动 Quillary 桌面应用' }], isError: true,
    });
  } finally {
    await client.close();
  }
});

test('the installed thumbnailer renders a drawing through the command its entry gives', async () => {
  const entry = readFileSync(join(prefix, 'share/thumbnailers/quillary.thumbnailer'), 'utf8');
  const exec = entry.match(/^Exec=(.*)$/m)[1].split(' ');
  const output = join(home, 'thumbnail.png');
  const args = exec.slice(1).map((a) => ({ '%s': '128', '%u': `file://${fixture}`, '%o': output })[a] ?? a);
  const rendered = await outcome(join(prefix, 'bin', exec[0]), args, { env: headless() });
  assert.equal(rendered.code, 0, rendered.stderr);
  const [width, height] = pngSize(readFileSync(output));
  assert.ok(Math.max(width, height) === 128 && Math.min(width, height) > 0, `${width} × ${height}`);
});

test('a start-up that cannot happen ends with a failure status and says why', async (t) => {
  await t.test('no display to open', async () => {
    const started = await outcome(join(prefix, 'bin/sketchloom-desktop'), [], { env: headless() });
    assert.notEqual(started.code, 0);
    assert.match(started.stderr, /^Quillary startup/m);
  });
  await t.test('the application module is missing', async () => {
    const bare = mkdtempSync(join(home, 'bare-'));
    mkdirSync(join(bare, 'bin'));
    copyFileSync(join(prefix, 'bin/sketchloom-desktop'), join(bare, 'bin/sketchloom-desktop'));
    const started = await outcome(join(bare, 'bin/sketchloom-desktop'), [], { env: headless() });
    assert.equal(started.code, 1);
    assert.match(started.stderr, /^Quillary startup: .*quillary-studio\.so/m);
  });
});
