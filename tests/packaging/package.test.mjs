// The Debian packages as `make package` builds them, the application and the relay service: their
// files, and dependencies read off the programs by dpkg-shlibdeps rather than written by hand.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { promisify } from 'node:util';

const run = promisify(execFile);
const root = resolve(import.meta.dirname, '../..');
const build = process.env.QUILLARY_BUILD ?? join(root, 'build');
let out, deb, relayDeb;

before(async () => {
  out = mkdtempSync(join(tmpdir(), 'quillary-deb-'));
  await run('cpack', ['--config', join(build, 'CPackConfig.cmake'), '-B', out], { timeout: 600000, maxBuffer: 1 << 24 });
  deb = join(out, readdirSync(out).find((name) => /^quillary_.*\.deb$/.test(name)));
  relayDeb = join(out, readdirSync(out).find((name) => /^quillary-relay_.*\.deb$/.test(name)));
}, { timeout: 15 * 60000 }); // stripping and compressing the module takes minutes on a busy machine
after(() => rmSync(out, { recursive: true, force: true }));

test('the package holds the programs, the module and everything the desktop reads', async () => {
  const { stdout } = await run('dpkg-deb', ['--contents', deb], { maxBuffer: 1 << 24 });
  const files = stdout.split('\n').map((line) => line.split(/\s+/).pop()).filter(Boolean);
  for (const file of [
    './usr/bin/sketchloom-desktop',
    './usr/bin/quillary-thumbnailer',
    './usr/lib/x86_64-linux-gnu/quillary/quillary-studio.so',
    './usr/share/applications/com.quillary.studio.desktop',
    './usr/share/metainfo/com.quillary.studio.metainfo.xml',
    './usr/share/icons/hicolor/scalable/apps/com.quillary.studio.svg',
    './usr/share/icons/hicolor/48x48/apps/com.quillary.studio.png',
    './usr/share/mime/packages/quillary.xml',
    './usr/share/thumbnailers/quillary.thumbnailer',
  ]) assert.ok(files.includes(file), `${file} is missing`);
});

test('the dependencies are the libraries the programs link, as Debian packages', async () => {
  const fields = (await run('dpkg-deb', ['--field', deb, 'Package', 'Version', 'Architecture', 'Depends'])).stdout;
  assert.match(fields, /^Package: quillary$/m);
  assert.match(fields, /^Version: 1\.0\.0$/m);
  const depends = fields.match(/^Depends: (.*)$/m)[1].split(/,\s*/).map((d) => d.split(' ')[0]);
  for (const needed of ['libc6', 'libstdc++6', 'libglib2.0-0', 'libgtk-4-1', 'libwebkitgtk-6.0-4',
    'libjavascriptcoregtk-6.0-1', 'librsvg2-2', 'libxml2', 'libssl3'])
    assert.ok(depends.includes(needed), `${needed} missing from ${depends}`);
  assert.ok(!depends.some((d) => d.endsWith('-dev')), `development packages in ${depends}`);
});

test('lintian finds nothing to complain about in either package', async () => {
  // Its exit status is not a verdict (it also fails on informational tags); the tags it prints are.
  const { stdout } = await run('lintian', ['--allow-root', '--tag-display-limit', '0', deb, relayDeb], { maxBuffer: 1 << 24 })
    .catch((failed) => failed);
  const complaints = stdout.split('\n').filter((line) => /^[EW]: /.test(line));
  assert.deepEqual(complaints, []);
});

test('the documents Debian asks for: copyright, changelog and a manual page per program', async () => {
  const { stdout } = await run('dpkg-deb', ['--contents', deb], { maxBuffer: 1 << 24 });
  for (const file of ['./usr/share/doc/quillary/copyright', './usr/share/doc/quillary/changelog.gz',
    './usr/share/man/man1/sketchloom-desktop.1.gz', './usr/share/man/man1/quillary-thumbnailer.1.gz'])
    assert.ok(stdout.includes(file), `${file} is missing`);
  const fields = (await run('dpkg-deb', ['--field', deb, 'Description'])).stdout;
  assert.match(fields, /PNG, SVG and PDF export/);
});

test('the relay package: the program, a hardened unit of its own user, its options as a conffile, the TLS notes', async () => {
  const { stdout } = await run('dpkg-deb', ['--contents', relayDeb], { maxBuffer: 1 << 24 });
  const files = stdout.split('\n').map((line) => line.split(/\s+/).pop()).filter(Boolean);
  for (const file of ['./usr/bin/quillary-relay', './usr/lib/systemd/system/quillary-relay.service', './etc/default/quillary-relay',
    './usr/share/doc/quillary-relay/README.md']) assert.ok(files.includes(file), `${file} is missing`);
  assert.ok(!files.some((f) => f.includes('sketchloom-desktop') || f.includes('quillary-studio')), 'nothing of the desktop');
  const fields = (await run('dpkg-deb', ['--field', relayDeb, 'Package', 'Depends'])).stdout;
  assert.match(fields, /^Package: quillary-relay$/m);
  const depends = fields.match(/^Depends: (.*)$/m)[1];
  assert.match(depends, /libssl3/);
  assert.match(depends, /libnats3/, 'the NATS client that --nats uses');
  assert.doesNotMatch(depends, /gtk|webkit/);
  const control = mkdtempSync(join(tmpdir(), 'quillary-relay-control-'));
  try {
    await run('dpkg-deb', ['--control', relayDeb, control]);
    assert.equal(readFileSync(join(control, 'conffiles'), 'utf8').trim(), '/etc/default/quillary-relay');
    const tree = mkdtempSync(join(tmpdir(), 'quillary-relay-tree-'));
    await run('dpkg-deb', ['--extract', relayDeb, tree]);
    const unit = readFileSync(join(tree, 'usr/lib/systemd/system/quillary-relay.service'), 'utf8');
    for (const line of ['DynamicUser=yes', 'NoNewPrivileges=yes', 'ProtectSystem=strict', 'CapabilityBoundingSet=', 'PrivateDevices=yes'])
      assert.ok(unit.split('\n').includes(line), `${line} in the unit`);
    const { stdout: help } = await run(join(tree, 'usr/bin/quillary-relay'), ['--help']);
    assert.match(help, /--listen/);
    assert.match(help, /--nats URL/);
    rmSync(tree, { recursive: true, force: true });
  } finally {
    rmSync(control, { recursive: true, force: true });
  }
});
