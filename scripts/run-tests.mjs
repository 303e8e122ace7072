// Runs every suite and ends with one line: "N passed, N failed".
//   native     GoogleTest through CTest (build/)
//   pages      page logic tests bundled from web/tests, and web/tests/*.test.mjs: the page folders' layers (node's test runner)
//   node       tests/<area>/*.test.mjs: Chromium, HTTP and MCP clients (node's test runner)
//   app        tests/app/*.test.mjs: the real application under Xvfb with a private D-Bus, one at a time
// Totals come from each runner's own summary (CTest's JUnit file, node's closing summary), never from
// what tests print. A suite that finds no tests, cannot start, hangs past its time-out or ends
// without a summary counts as failed. Usage: run-tests.mjs [--build DIR] [--only SUITE]
// QUILLARY_SUITE_TIMEOUT (seconds) replaces every suite's time-out.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const root = resolve(import.meta.dirname, '..');
const option = (name) => (process.argv.includes(name) ? process.argv[process.argv.indexOf(name) + 1] : null);
const build = resolve(root, option('--build') ?? 'build');
const only = option('--only');

const minute = 60_000;
const suiteTimeout = (ms) => Number(process.env.QUILLARY_SUITE_TIMEOUT) * 1000 || ms;

// The process group of the suite running now, stopped with the runner when it is interrupted.
let running = null;
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.on(signal, () => {
    running?.('SIGKILL');
    process.exit(130);
  });
}

// Runs a command in its own process group; on time-out the whole group is stopped.
function run(command, args, { timeout, ...options }) {
  return new Promise((resolveRun) => {
    const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'inherit'], cwd: root, detached: true, ...options });
    let output = '';
    let timedOut = false;
    let settled = false;
    const done = (result) => {
      if (settled) return;
      settled = true;
      running = null;
      resolveRun(result);
    };
    const stop = (signal) => {
      try {
        process.kill(-child.pid, signal);
      } catch {
        // already gone
      }
    };
    running = stop;
    const timer = setTimeout(() => {
      timedOut = true;
      stop('SIGTERM');
      setTimeout(() => stop('SIGKILL'), 10_000).unref();
    }, timeout);
    child.stdout.on('data', (chunk) => {
      output += chunk;
      process.stdout.write(chunk);
    });
    child.on('error', (error) => {
      clearTimeout(timer);
      done({ code: 1, output, problem: `cannot start ${command}: ${error.message}` });
    });
    child.on('close', (code, signal) => {
      clearTimeout(timer);
      stop('SIGKILL'); // nothing the suite started outlives it
      const problem = timedOut ? `timed out after ${Math.round(timeout / 1000)} s` : null;
      done({ code: code ?? 1, signal, output, problem });
    });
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

function scratchFile(name) {
  const dir = mkdtempSync(join(tmpdir(), 'quillary-tests-'));
  return { path: join(dir, name), remove: () => rmSync(dir, { recursive: true, force: true }) };
}

// Turns a runner's counts and exit into a suite result; every way of not having tested is a failure.
function verdict({ counts, code, problem }) {
  const result = { passed: 0, failed: 0, skipped: 0, todo: 0, ...counts, problems: [] };
  if (problem) result.problems.push(problem);
  else if (!counts) result.problems.push('the runner ended without its summary');
  else if (result.passed + result.failed === 0) result.problems.push(result.skipped + result.todo ? 'no tests ran' : 'no tests found');
  else if (code !== 0 && result.failed === 0) result.problems.push(`the runner exited with ${code}`);
  if (result.problems.length && result.failed === 0) result.failed = 1;
  return result;
}

async function nodeSuite(files, { extra = [], wrap = [], timeout, testTimeout }) {
  if (!files.length) return verdict({ counts: {}, code: 0 });
  const summary = scratchFile('summary.json');
  const args = ['--test', `--test-timeout=${testTimeout}`, '--test-reporter=spec', '--test-reporter-destination=stdout',
    `--test-reporter=${join(root, 'scripts', 'test-totals.mjs')}`, `--test-reporter-destination=${summary.path}`,
    ...extra, ...files];
  const [command, ...rest] = [...wrap, process.execPath, ...args];
  // A runner started from inside a test would otherwise speak the child protocol instead of reporting.
  const { NODE_TEST_CONTEXT, ...env } = process.env;
  const { code, problem } = await run(command, rest, { timeout, env: { ...env, QUILLARY_BUILD: build } });
  let counts = null;
  try {
    const s = JSON.parse(readFileSync(summary.path, 'utf8'));
    if (Number.isInteger(s.tests)) {
      counts = { passed: s.pass ?? 0, failed: (s.fail ?? 0) + (s.cancelled ?? 0), skipped: s.skipped ?? 0, todo: s.todo ?? 0 };
    }
  } catch {
    // no summary: the verdict says so
  }
  summary.remove();
  return verdict({ counts, code, problem });
}

async function nativeSuite({ timeout }) {
  const junit = scratchFile('ctest.xml');
  const { code, problem } = await run('ctest',
    ['--test-dir', build, '--output-on-failure', '-j2', '--timeout', '300', '--output-junit', junit.path], { timeout });
  let counts = null;
  const head = existsSync(junit.path) ? readFileSync(junit.path, 'utf8').match(/<testsuite\b[^>]*>/)?.[0] : null;
  if (head) {
    const attr = (name) => Number(head.match(new RegExp(`\\b${name}="(\\d+)"`))?.[1] ?? 0);
    const notRun = attr('skipped') + attr('disabled');
    counts = { passed: attr('tests') - attr('failures') - notRun, failed: attr('failures'), skipped: notRun };
  }
  junit.remove();
  return verdict({ counts, code, problem });
}

const suites = {
  native: () => nativeSuite({ timeout: suiteTimeout(20 * minute) }),
  pages: () =>
    nodeSuite([...testFiles(join(build, 'web', 'tests')), ...testFiles(join(root, 'web', 'tests'))],
      { timeout: suiteTimeout(10 * minute), testTimeout: 2 * minute }),
  node: () =>
    nodeSuite(testFiles(join(root, 'tests')).filter((f) => !f.includes('/tests/app/')),
      { timeout: suiteTimeout(20 * minute), testTimeout: 3 * minute }),
  app: () =>
    nodeSuite(testFiles(join(root, 'tests', 'app')), {
      extra: ['--test-concurrency=1'],
      wrap: ['xvfb-run', '-a', '-s', '-screen 0 1400x900x24', 'dbus-run-session', '--'],
      timeout: suiteTimeout(45 * minute),
      testTimeout: 5 * minute,
    }),
};

if (only !== null && !Object.hasOwn(suites, only)) {
  console.error(`No suite "${only}"; the suites are ${Object.keys(suites).join(', ')}.`);
  console.log('0 passed, 1 failed');
  process.exit(2);
}

const total = { passed: 0, failed: 0, skipped: 0, todo: 0 };
for (const [name, suite] of Object.entries(suites)) {
  if (only && only !== name) continue;
  console.log(`\n=== ${name} ===`);
  const result = await suite();
  for (const key of Object.keys(total)) total[key] += result[key];
  const notRun = [result.skipped && `${result.skipped} skipped`, result.todo && `${result.todo} todo`].filter(Boolean);
  const notes = [...notRun, ...result.problems].join('; ');
  console.log(`--- ${name}: ${result.passed} passed, ${result.failed} failed${notes ? ` (${notes})` : ''}`);
}
if (total.skipped || total.todo) console.log(`${total.skipped} skipped, ${total.todo} todo`);
console.log(`${total.passed} passed, ${total.failed} failed`);
process.exit(total.failed ? 1 : 0);
