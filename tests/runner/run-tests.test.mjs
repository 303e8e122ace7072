// The test runner counts honestly: totals come from each runner's own summary, skips are shown,
// and every way of not having tested (no tests, a missing tool, a hang, a typo) is a failure.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, test } from 'node:test';

const scripts = resolve(import.meta.dirname, '../../scripts');
const scratch = mkdtempSync(join(tmpdir(), 'quillary-runner-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

// A project tree holding the runner and the given files; returns its root.
let trees = 0;
function tree(files) {
  const root = join(scratch, `tree-${++trees}`);
  for (const name of ['run-tests.mjs', 'test-totals.mjs']) {
    mkdirSync(join(root, 'scripts'), { recursive: true });
    copyFileSync(join(scripts, name), join(root, 'scripts', name));
  }
  mkdirSync(join(root, 'build'), { recursive: true });
  for (const [name, text] of Object.entries(files)) {
    mkdirSync(dirname(join(root, name)), { recursive: true });
    writeFileSync(join(root, name), text);
  }
  return root;
}

function runner(root, args, env = {}) {
  const result = spawnSync(process.execPath, [join(root, 'scripts', 'run-tests.mjs'), '--build', join(root, 'build'), ...args],
    { encoding: 'utf8', timeout: 120_000, env: { ...process.env, ...env } });
  assert.equal(result.error, undefined, 'the runner finished in time');
  const lines = result.stdout.trim().split('\n');
  return { status: result.status, stdout: result.stdout, last: lines.at(-1) };
}

const header = "import { test } from 'node:test';\n";

test('node suites: totals come from the summary and not from what tests print; skips are shown', () => {
  const cases = [
    {
      what: 'a test printing pass counts',
      body: "test('prints', () => { console.log('# pass 42'); console.log('pass 42'); console.log('# fail 0'); });\n" +
        "test('fails', () => { throw new Error('no'); });\n",
      last: '1 passed, 1 failed',
      status: 1,
    },
    {
      what: 'one skip and one failing todo',
      body: "test('later', { skip: true }, () => {});\ntest('someday', { todo: true }, () => { throw new Error('x'); });\n",
      suite: /--- node: 0 passed, 1 failed \(1 skipped; 1 todo; no tests ran\)/,
      last: '0 passed, 1 failed',
      status: 1,
    },
    {
      what: 'a passing test beside a skipped one',
      body: "test('works', () => {});\ntest('later', { skip: 'not yet' }, () => {});\n",
      suite: /--- node: 1 passed, 0 failed \(1 skipped\)/,
      last: '1 passed, 0 failed',
      status: 0,
    },
    {
      what: 'a file that cannot load',
      body: "throw new Error('broken import');\n",
      last: '0 passed, 1 failed',
      status: 1,
    },
  ];
  for (const c of cases) {
    const root = tree({ 'tests/area/a.test.mjs': header + c.body });
    const run = runner(root, ['--only', 'node']);
    assert.equal(run.last, c.last, c.what);
    assert.equal(run.status, c.status, c.what);
    if (c.suite) assert.match(run.stdout, c.suite, c.what);
  }
});

test('finding no tests, a suite name typo or a missing tool fails with a totals line', () => {
  const empty = tree({ 'tests/area/README': 'no tests here' });
  const noTests = runner(empty, ['--only', 'node']);
  assert.equal(noTests.last, '0 passed, 1 failed');
  assert.match(noTests.stdout, /no tests found/);

  const typo = runner(tree({ 'tests/area/a.test.mjs': `${header}test('ok', () => {});\n` }), ['--only', 'nodes']);
  assert.equal(typo.status, 2);
  assert.equal(typo.last, '0 passed, 1 failed');

  // An empty PATH: neither xvfb-run nor ctest can be found.
  for (const suite of ['app', 'native']) {
    const missing = runner(tree({ 'tests/app/a.test.mjs': `${header}test('ok', () => {});\n` }), ['--only', suite],
      { PATH: join(scratch, 'nowhere') });
    assert.equal(missing.status, 1, suite);
    assert.equal(missing.last, '0 passed, 1 failed', suite);
    assert.match(missing.stdout, /cannot start/, suite);
  }
});

test('a hung suite is stopped at its time-out and counts as failed', () => {
  const root = tree({
    'tests/area/a.test.mjs': `${header}test('hangs', () => new Promise(() => setInterval(() => {}, 1000)));\n`,
  });
  const run = runner(root, ['--only', 'node'], { QUILLARY_SUITE_TIMEOUT: '3' });
  assert.equal(run.status, 1);
  assert.match(run.stdout, /timed out after 3 s/);
  assert.equal(run.last, '0 passed, 1 failed');
});

test('native: GoogleTest skips are shown, not counted as passed; a build without tests fails', () => {
  const root = tree({
    'CMakeLists.txt': [
      'cmake_minimum_required(VERSION 3.25)',
      'project(t NONE)',
      'enable_testing()',
      'add_test(NAME works COMMAND true)',
      'add_test(NAME breaks COMMAND false)',
      `add_test(NAME later COMMAND sh -c "echo '[  SKIPPED ] not yet'")`,
      'set_tests_properties(later PROPERTIES SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")',
      '',
    ].join('\n'),
  });
  execFileSync('cmake', ['-S', root, '-B', join(root, 'build')], { stdio: 'ignore' });
  const run = runner(root, ['--only', 'native']);
  assert.match(run.stdout, /--- native: 1 passed, 1 failed \(1 skipped\)/);
  assert.equal(run.last, '1 passed, 1 failed');

  const bare = tree({ 'CMakeLists.txt': 'cmake_minimum_required(VERSION 3.25)\nproject(t NONE)\nenable_testing()\n' });
  execFileSync('cmake', ['-S', bare, '-B', join(bare, 'build')], { stdio: 'ignore' });
  const none = runner(bare, ['--only', 'native']);
  assert.equal(none.status, 1);
  assert.match(none.stdout, /no tests found/);
});
