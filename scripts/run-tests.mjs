// Runs every suite and ends with one line: "N passed, N failed".
//   native     GoogleTest through CTest (build/)
//   pages      page logic tests bundled from web/tests (node's test runner)
//   node       tests/<area>/*.test.mjs: Chromium, HTTP and MCP clients (node's test runner)
//   app        tests/app/*.test.mjs: the real application under Xvfb with a private D-Bus, one at a time
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const root = resolve(import.meta.dirname ?? new URL('.', import.meta.url).pathname, '..');
const buildArg = process.argv.indexOf('--build');
const build = resolve(root, buildArg > 0 ? process.argv[buildArg + 1] : 'build');
const only = process.argv.includes('--only') ? process.argv[process.argv.indexOf('--only') + 1] : null;

function run(command, args, options = {}) {
  return new Promise((done) => {
    const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'inherit'], cwd: root, ...options });
    let output = '';
    child.stdout.on('data', (chunk) => {
      output += chunk;
      process.stdout.write(chunk);
    });
    child.on('close', (code) => done({ code: code ?? 1, output }));
  });
}

function testFiles(dir, pattern = /\.test\.mjs$/) {
  if (!existsSync(dir)) return [];
  const found = [];
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) {
      if (name !== 'native' && name !== 'lib' && name !== 'fixtures') found.push(...testFiles(path, pattern));
    } else if (pattern.test(name)) found.push(path);
  }
  return found.sort();
}

async function nodeSuite(files, extra = [], wrap = []) {
  if (!files.length) return { passed: 0, failed: 0 };
  const tap = join(mkdtempSync(join(tmpdir(), 'quillary-tap-')), 'out.tap');
  const args = ['--test', '--test-reporter=spec', '--test-reporter-destination=stdout',
    '--test-reporter=tap', `--test-reporter-destination=${tap}`, ...extra, ...files];
  const [command, ...rest] = wrap.length ? [...wrap, process.execPath, ...args] : [process.execPath, ...args];
  const { code } = await run(command, rest, { env: { ...process.env, QUILLARY_BUILD: build } });
  const text = existsSync(tap) ? readFileSync(tap, 'utf8') : '';
  const count = (key) => Number(text.match(new RegExp(`^# ${key} (\\d+)`, 'm'))?.[1] ?? 0);
  const passed = count('pass');
  let failed = count('fail') + count('cancelled');
  if (code !== 0 && failed === 0) failed = 1; // the runner itself failed
  return { passed, failed };
}

async function nativeSuite() {
  const { code, output } = await run('ctest', ['--test-dir', build, '--output-on-failure', '-j2', '--timeout', '300']);
  const match = output.match(/(\d+)% tests passed, (\d+) tests? failed out of (\d+)/);
  if (!match) return { passed: 0, failed: code === 0 ? 0 : 1 };
  const failed = Number(match[2]);
  return { passed: Number(match[3]) - failed, failed };
}

const suites = {
  native: nativeSuite,
  pages: () => nodeSuite(testFiles(join(build, 'web', 'tests'))),
  node: () => nodeSuite(testFiles(join(root, 'tests')).filter((f) => !f.includes('/tests/app/'))),
  app: () =>
    nodeSuite(testFiles(join(root, 'tests', 'app')), ['--test-concurrency=1'],
      ['xvfb-run', '-a', '-s', '-screen 0 1400x900x24', 'dbus-run-session', '--']),
};

let passed = 0;
let failed = 0;
for (const [name, suite] of Object.entries(suites)) {
  if (only && only !== name) continue;
  console.log(`\n=== ${name} ===`);
  const result = await suite();
  console.log(`--- ${name}: ${result.passed} passed, ${result.failed} failed`);
  passed += result.passed;
  failed += result.failed;
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
