// Installs into a scratch prefix with cmake --install and uses what a desktop would: the
// shared-mime-info type for both extensions, and the .thumbnailer file's Exec line.
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, test } from 'node:test';
import assert from 'node:assert/strict';

const root = resolve(import.meta.dirname, '../..');
const build = process.env.QUILLARY_BUILD ?? join(root, 'build');
const scratch = mkdtempSync(join(tmpdir(), 'quillary-install-'));
const prefix = join(scratch, 'prefix');
after(() => rmSync(scratch, { recursive: true, force: true }));

test('installed thumbnailer previews both drawing extensions through its desktop files', () => {
  execFileSync('cmake', ['--install', build, '--prefix', prefix], { stdio: 'ignore' });
  const share = join(prefix, 'share');
  execFileSync('update-mime-database', [join(share, 'mime')], { stdio: 'ignore' });
  const env = { ...process.env, XDG_DATA_DIRS: share, XDG_DATA_HOME: join(scratch, 'home') };

  const entry = readFileSync(join(share, 'thumbnailers', 'quillary.thumbnailer'), 'utf8');
  const mimeType = entry.match(/^MimeType=([^;\n]+);?$/m)?.[1];
  const exec = entry.match(/^Exec=(.+)$/m)?.[1].split(' ');
  assert.equal(mimeType, 'application/x-quillary');
  assert.ok(exec, 'an Exec line');

  for (const extension of ['quillary', 'sketchloom']) {
    const input = join(scratch, `drawing.${extension}`);
    copyFileSync(join(root, 'tests', 'preview', 'fixtures', 'strokes-dots.quillary'), input);
    const info = execFileSync('gio', ['info', '-a', 'standard::content-type', input], { env, encoding: 'utf8' });
    assert.match(info, new RegExp(`standard::content-type: ${mimeType}\\b`), extension);

    const output = join(scratch, `${extension}.png`);
    const argv = exec.map((arg) => ({ '%s': '128', '%u': pathToFileURL(input).href, '%o': output })[arg] ?? arg);
    const command = join(prefix, 'bin', argv[0]);
    execFileSync(command, argv.slice(1), { stdio: 'ignore' });
    assert.ok(existsSync(output));
    assert.deepEqual([...readFileSync(output).subarray(1, 4)], [...Buffer.from('PNG')]);
  }
});
