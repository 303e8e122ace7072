// A short model-based run in the real application: random sequences of tool edits, undo and redo,
// new tabs, tab switches with real X keys, saves, automatic saves and files rewritten on disk by
// another program, driven through the "--mcp" proxy and the real bridge, checked after every step
// against the same model as the page's longer run (tests/browser/editor-model.test.mjs): the
// canvas, the tab strip, the files on disk and the recovery drafts in the data directory.
//
// QUILLARY_APP_MODEL_RUNS and QUILLARY_APP_MODEL_STEPS make the run longer (make test keeps it short).
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import fc from 'fast-check';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { appBinary, waitFor } from './lib/app.mjs';
import { launchEditor, whenReady } from './lib/editor.mjs';
import {
  activeDoc, checkDrafts, checkTabs, checkWritten, freshModel, ids, resolvePending,
} from '../browser/lib/document-model.mjs';
import { sharedCommands } from '../browser/lib/model-steps.mjs';

const RUNS = Number(process.env.QUILLARY_APP_MODEL_RUNS ?? 2);
const STEPS = Number(process.env.QUILLARY_APP_MODEL_STEPS ?? 10);
const MAX_TABS = 4;
const CONFLICT = '磁盘版本已更改，请另存副本';
const EXTERNAL = JSON.stringify({ version: 4, json: { objects: [] }, background: 'kraft', updatedAt: 1 });
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** The real side: the application started on a blank drawing, and an MCP client on its bridge. */
async function openReal() {
  const configHome = mkdtempSync(join(tmpdir(), 'quillary-model-config-'));
  mkdirSync(join(configHome, 'com.quillary.studio'));
  writeFileSync(join(configHome, 'com.quillary.studio', 'settings.json'), JSON.stringify({
    launchMode: 'blank', appearance: 'light', language: 'en', defaultBackground: 'paper', showRulers: false,
    defaultStrokeWidth: 5, autoSave: true, launcherView: 'cards', maxOpenTabs: 20,
  }));
  const editor = await launchEditor('quillary-model-', { configHome });
  const { app } = editor;
  const env = { ...process.env, XDG_CONFIG_HOME: app.configHome };
  delete env.SKETCHLOOM_MCP_BRIDGE;
  await waitFor(() => existsSync(join(app.dataDir, 'mcp-bridge.json')), { what: 'the discovery file' });
  const client = new Client({ name: 'quillary-model-test', version: '1.0.0' });
  await client.connect(new StdioClientTransport({ command: appBinary, args: ['--mcp'], env, stderr: 'pipe' }));
  const real = { editor, app, client, steps: 0 };
  real.call = async (name, args = {}) => {
    const result = await client.callTool({ name, arguments: args });
    const text = result.content.find((c) => c.type === 'text')?.text ?? '';
    return result.isError ? { error: text } : { ok: true, result: JSON.parse(text) };
  };
  real.check = (model, options) => checkInvariants(model, real, options);
  real.settle = (model) => settle(model, real);
  real.external = (path) => writeFileSync(path, EXTERNAL);
  real.close = async () => {
    await client.close();
    await editor.close();
    rmSync(configHome, { recursive: true, force: true });
  };
  return real;
}

const idle = (real) => whenReady(real.app);
const fileIds = (path) => ids(JSON.parse(readFileSync(path, 'utf8')));
const shownTabs = (real) => real.app.driver.executeScript(`
  return [...document.querySelectorAll('#tab-list .tab-canvas')].map((tab) => ({
    dirty: tab.classList.contains('dirty'), blocked: tab.classList.contains('error'), active: tab.classList.contains('active') }));`);

/** The drawings the recovery drafts in the data directory hold. */
function storedDrafts(real) {
  const dir = join(real.app.dataDir, 'drafts');
  if (!existsSync(dir)) return [];
  return readdirSync(dir).filter((name) => name.endsWith('.json')).map((name) => JSON.parse(JSON.parse(readFileSync(join(dir, name), 'utf8')).text));
}

async function settle(model, real) {
  if (!model.tabs.some((doc) => doc.pending)) return;
  await pause(700);
  await idle(real);
  resolvePending(model, await shownTabs(real), fileIds, { settled: true });
}

async function checkInvariants(model, real, { settled = false } = {}) {
  real.steps += 1;
  const state = await real.call('canvas_get_state');
  assert.deepEqual(state.result.elements.map((e) => e.id), activeDoc(model).content, 'the drawing shown holds every acknowledged edit');
  const shown = await shownTabs(real);
  resolvePending(model, shown, fileIds, { settled });
  checkTabs(model, shown);
  for (const doc of model.tabs.filter((d) => d.path)) {
    const text = readFileSync(doc.path, 'utf8');
    if (doc.conflict) assert.equal(text, EXTERNAL, `${doc.path}, changed on disk, is never silently overwritten`);
    else checkWritten(model, doc.path, JSON.parse(text));
  }
  checkDrafts(model, storedDrafts(real), settled);
}

/** Ctrl+Alt+Right (next tab) typed on the X keyboard. */
class NextTab {
  check = (model) => model.tabs.length > 1;
  async run(model, real) {
    const next = (model.active + 1) % model.tabs.length;
    await real.app.pressKeys('ctrl+alt+Right');
    await waitFor(async () => (await shownTabs(real)).findIndex((tab) => tab.active) === next, { what: 'the next tab' });
    await idle(real);
    // Each drawing comes back from its snapshot: its undo history starts afresh.
    for (const doc of [activeDoc(model), model.tabs[next]]) Object.assign(doc, { undo: [], redo: [] });
    model.active = next;
    await checkInvariants(model, real);
  }
  toString = () => 'next-tab';
}

class Save {
  check = () => true;
  async run(model, real) {
    await settle(model, real);
    const doc = activeDoc(model);
    const path = doc.path ?? join(real.editor.work, `d${++model.saves}.quillary`);
    const before = existsSync(path) ? readFileSync(path, 'utf8') : null;
    const reply = await real.call('file_manage', doc.path ? { action: 'save' } : { action: 'save', path });
    if (doc.path && !doc.dirty) {
      assert.equal(reply.ok, true, reply.error);
      assert.equal(readFileSync(path, 'utf8'), before, 'an unchanged drawing is not written again');
    } else if (doc.conflict) {
      assert.match(reply.error ?? '', new RegExp(CONFLICT), 'a save over a file changed on disk is refused');
      assert.equal(readFileSync(path, 'utf8'), before, 'nothing was written');
      doc.blocked = true;
    } else {
      assert.equal(reply.ok, true, `an unexpected failure: ${reply.error}`);
      assert.deepEqual(fileIds(path), doc.content, 'the file holds the drawing as it is');
      Object.assign(doc, { path: reply.result.path ?? path, dirty: false, blocked: false });
    }
    await checkInvariants(model, real);
  }
  toString = () => 'save';
}

class AutosaveTick {
  check = () => true;
  async run(model, real) {
    await pause(700);
    await idle(real);
    await checkInvariants(model, real, { settled: true });
  }
  toString = () => 'autosave';
}

const commands = [
  ...sharedCommands(MAX_TABS),
  fc.constant(new NextTab()),
  fc.constant(new Save()),
  fc.constant(new AutosaveTick()),
];

test(`model-based in the application: ${RUNS} random sequences of ${STEPS} steps keep every drawing whole`, { timeout: 3_600_000 }, async () => {
  let sequences = 0;
  let steps = 0;
  await fc.assert(
    // Each start of the application is costly: every sequence has the full length (steps that do not
    // apply where they fall are skipped).
    fc.asyncProperty(fc.array(fc.oneof(...commands), { minLength: STEPS, maxLength: STEPS }), async (sequence) => {
      const real = await openReal();
      try {
        sequences += 1;
        await fc.asyncModelRun(() => ({ model: freshModel(), real }), sequence);
        steps += real.steps;
        console.log(`sequence: ${sequence.join(', ')}`);
      } finally {
        await real.close();
      }
    }),
    { numRuns: RUNS, endOnFailure: true, includeErrorInReport: true },
  );
  console.log(`model-based in the application: ${sequences} sequences, ${steps} steps`);
});
