// Runs every benchmark: the native bench_<area> binaries, then bench/<area>/*.bench.mjs scripts.
// Each prints its own figures and ratios; nothing here passes or fails on time.
import { spawnSync } from 'node:child_process';
import { existsSync, readdirSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';

const root = resolve(new URL('.', import.meta.url).pathname, '..');
const buildArg = process.argv.indexOf('--build');
const build = resolve(root, buildArg > 0 ? process.argv[buildArg + 1] : 'build');
const env = { ...process.env, QUILLARY_BUILD: build };
let failed = false;

const benchDir = join(build, 'bench');
for (const name of existsSync(benchDir) ? readdirSync(benchDir).sort() : []) {
  if (!name.startsWith('bench_')) continue;
  console.log(`\n=== ${name} ===`);
  if (spawnSync(join(benchDir, name), [], { stdio: 'inherit', env }).status !== 0) failed = true;
}

const scripts = [];
const walk = (dir) => {
  for (const name of existsSync(dir) ? readdirSync(dir) : []) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) walk(path);
    else if (name.endsWith('.bench.mjs')) scripts.push(path);
  }
};
walk(join(root, 'bench'));
for (const script of scripts.sort()) {
  console.log(`\n=== ${script.slice(root.length + 1)} ===`);
  // One failing benchmark must not skip the ones after it.
  if (spawnSync(process.execPath, [script], { stdio: 'inherit', env }).status !== 0) failed = true;
}
process.exit(failed ? 1 : 0);
