// Builds the pages: type-checks with tsc, bundles with esbuild, copies the static files and
// writes the GResource manifest that embeds them. Also bundles the page unit tests for node.
//   node web/build.mjs --out <dir>
import { execFileSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as esbuild from 'esbuild';

const web = dirname(fileURLToPath(import.meta.url));
const root = dirname(web);
const outArg = process.argv.indexOf('--out');
const out = outArg > 0 ? process.argv[outArg + 1] : join(root, 'build', 'web');
const app = join(out, 'app');

execFileSync(process.execPath, [join(root, 'node_modules/typescript/bin/tsc'), '-p', join(web, 'tsconfig.json')], {
  stdio: 'inherit',
});

rmSync(out, { recursive: true, force: true });
mkdirSync(app, { recursive: true });

// Pages: every web/src/pages/<name>.ts becomes <name>.js, loaded by web/static/<page>.html. The
// application's own windows load theirs as modules split into shared chunks, so a page evaluates
// only what its first view needs and fetches the rest (the canvas engine, other languages) later.
// The pages served elsewhere (the LAN viewer, the audience window) and the scripts that must run
// before anything else stay single classic scripts.
const pages = readdirSync(join(web, 'src/pages')).filter((f) => f.endsWith('.ts')).map((f) => f.replace(/\.ts$/, ''));
const modulePages = new Set(['editor', 'settings']);
const common = { outdir: app, bundle: true, target: ['es2022'], minify: true, sourcemap: false, legalComments: 'none', logLevel: 'warning' };
const entries = (names) => Object.fromEntries(names.map((name) => [name, join(web, 'src/pages', `${name}.ts`)]));
const modules = await esbuild.build({
  ...common,
  entryPoints: entries(pages.filter((name) => modulePages.has(name))),
  format: 'esm',
  splitting: true,
  chunkNames: 'chunks/[name]-[hash]',
  metafile: true,
  absWorkingDir: root, // the metafile's paths are relative to it
});
await esbuild.build({
  ...common,
  entryPoints: { ...entries(pages.filter((name) => !modulePages.has(name))), 'shell-bridge': join(web, 'src/shell-bridge.ts') },
  format: 'iife',
});
cpSync(join(web, 'static'), app, { recursive: true });

// A module page names the chunks its entry imports, so they are fetched beside the entry rather
// than one hop after it.
const outputs = modules.metafile.outputs;
const staticImports = (file, seen = new Set()) => {
  for (const { path, kind } of outputs[file]?.imports ?? [])
    if (kind === 'import-statement' && !seen.has(path)) staticImports(path, seen.add(path));
  return seen;
};
for (const html of readdirSync(app).filter((f) => f.endsWith('.html'))) {
  const text = readFileSync(join(app, html), 'utf8');
  const withPreloads = text.replace(/<script type="module" src="([\w-]+\.js)"><\/script>/g, (tag, script) => {
    const entry = relative(root, join(app, script));
    const links = [...staticImports(entry)].map((path) => `<link rel="modulepreload" href="${relative(app, join(root, path))}">\n  `);
    return links.join('') + tag;
  });
  if (withPreloads !== text) writeFileSync(join(app, html), withPreloads);
}

// Page logic tests run in node: web/tests/<name>.test.ts -> <out>/tests/<name>.test.mjs.
const testDir = join(web, 'tests');
const tests = existsSync(testDir) ? readdirSync(testDir).filter((f) => f.endsWith('.test.ts')) : [];
if (tests.length) {
  await esbuild.build({
    entryPoints: tests.map((f) => join(testDir, f)),
    outdir: join(out, 'tests'),
    outExtension: { '.js': '.mjs' },
    bundle: true,
    platform: 'node',
    format: 'esm',
    target: ['node18'],
    packages: 'external',
    logLevel: 'warning',
  });
}

const files = [];
const walk = (dir) => {
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    statSync(path).isDirectory() ? walk(path) : files.push(relative(app, path));
  }
};
walk(app);
const manifest = [
  '<?xml version="1.0" encoding="UTF-8"?>',
  '<gresources>',
  '  <gresource prefix="/app">',
  ...files.sort().map((f) => `    <file>${f}</file>`),
  '  </gresource>',
  '</gresources>',
  '',
].join('\n');
writeFileSync(join(out, 'app.gresource.xml'), manifest);
