// The page folders keep the layers of web/layers.cjs, and the check catches a tree that breaks them.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { test } from 'node:test';

const root = resolve(import.meta.dirname, '../..');
const depcruise = join(root, 'node_modules/dependency-cruiser/bin/dependency-cruise.mjs');

/** Runs the layer check over web/src below `cwd`; resolves with its exit code and report. */
function checkLayers(cwd) {
  return new Promise((done) => {
    execFile(process.execPath, [depcruise, '--config', join(root, 'web/layers.cjs'), 'web/src'], { cwd },
      (error, stdout, stderr) => done({ code: error ? error.code : 0, report: stdout + stderr }));
  });
}

test('every import between web/src folders goes down the layers', async () => {
  const { code, report } = await checkLayers(root);
  assert.equal(code, 0, report);
  assert.match(report, /no dependency violations found/);
});

test('the check rejects an upward import, a type-only import between neighbours and a folder outside the picture', async (t) => {
  const dir = mkdtempSync(join(tmpdir(), 'quillary-layers-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const files = {
    'ui/upward.ts': "import { studio } from '../editor/studio';\nexport const x = studio;\n",
    'search/neighbour.ts': "import type { Lists } from '../launcher/lists';\nexport const y: Lists | null = null;\n",
    'gadgets/stray.ts': "import { t } from '../ui/words';\nexport const z = t;\n",
    'editor/studio.ts': "import { t } from '../ui/words';\nexport const studio = t;\n",
    'launcher/lists.ts': 'export type Lists = string[];\n',
    'ui/words.ts': "export const t = 'words';\n",
  };
  for (const [name, text] of Object.entries(files)) {
    const path = join(dir, 'web/src', name);
    mkdirSync(dirname(path), { recursive: true });
    writeFileSync(path, text);
  }
  const { code, report } = await checkLayers(dir);
  assert.notEqual(code, 0, report);
  const offenders = [...report.matchAll(/web\/src\/(\S+\.ts) →/g)].map((match) => match[1]).sort();
  assert.deepEqual(offenders, ['gadgets/stray.ts', 'search/neighbour.ts', 'ui/upward.ts'], report);
});
