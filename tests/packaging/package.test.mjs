// The Debian package as `make package` builds it: its files, and dependencies read off the
// programs by dpkg-shlibdeps rather than written by hand.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { promisify } from 'node:util';

const run = promisify(execFile);
const root = resolve(import.meta.dirname, '../..');
const build = process.env.QUILLARY_BUILD ?? join(root, 'build');
let out, deb;

before(async () => {
  out = mkdtempSync(join(tmpdir(), 'quillary-deb-'));
  await run('cpack', ['--config', join(build, 'CPackConfig.cmake'), '-B', out], { timeout: 600000, maxBuffer: 1 << 24 });
  deb = join(out, readdirSync(out).find((name) => name.endsWith('.deb')));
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

test('lintian finds nothing to complain about', async () => {
  // Its exit status is not a verdict (it also fails on informational tags); the tags it prints are.
  const { stdout } = await run('lintian', ['--allow-root', '--tag-display-limit', '0', deb], { maxBuffer: 1 << 24 })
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
