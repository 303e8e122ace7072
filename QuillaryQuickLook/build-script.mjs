// Builds the preview renderer script: type-checks with tsc, bundles script/entry.ts with esbuild
// into one classic script "preview.js" and writes the GResource manifest that embeds it.
//   node QuillaryQuickLook/build-script.mjs --out <dir>
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as esbuild from 'esbuild';

const here = dirname(fileURLToPath(import.meta.url));
const root = dirname(here);
const outArg = process.argv.indexOf('--out');
const out = outArg > 0 ? process.argv[outArg + 1] : join(root, 'build', 'QuillaryQuickLook', 'bundle');

execFileSync(process.execPath, [join(root, 'node_modules/typescript/bin/tsc'), '-p', join(here, 'tsconfig.json')], {
  stdio: 'inherit',
});
mkdirSync(out, { recursive: true });
const bundled = await esbuild.build({
  entryPoints: [join(here, 'script', 'entry.ts')],
  outfile: join(out, 'preview.js'),
  bundle: true,
  format: 'iife',
  target: ['es2022'],
  minify: true,
  legalComments: 'none',
  logLevel: 'warning',
  metafile: true,
});
// The script runs in a bare script context: a package (Fabric above all) must not creep in
// through a shared module.
const packages = Object.keys(bundled.metafile.inputs).filter((input) => input.includes('node_modules'));
if (packages.length) throw new Error(`The preview script must not bundle packages: ${packages.join(', ')}`);
writeFileSync(
  join(out, 'preview.gresource.xml'),
  [
    '<?xml version="1.0" encoding="UTF-8"?>',
    '<gresources>',
    '  <gresource prefix="/com/quillary/quicklook">',
    '    <file>preview.js</file>',
    '  </gresource>',
    '</gresources>',
    '',
  ].join('\n'),
);
