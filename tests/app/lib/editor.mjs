// Helpers for driving the editor page: scripted dialog answers, the page's visible state, screenshots.
import { execFile } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { promisify } from 'node:util';
import { buildDir, launchApp, waitFor } from './app.mjs';

const run = promisify(execFile);

/** Queues answers for the next native file dialogs: a path chooses it, null cancels. */
/**
 * One editor for a test file: a scratch folder, the scripted dialog answers file inside it and the
 * application started on them. `close()` ends the application and removes the folder.
 */
export async function launchEditor(prefix) {
  const work = mkdtempSync(join(tmpdir(), prefix));
  const answers = join(work, 'dialog-answers.txt');
  writeFileSync(answers, '');
  const app = await launchApp({ env: { QUILLARY_TEST_DIALOG_ANSWERS: answers } });
  await whenReady(app);
  return {
    app,
    work,
    answers,
    async close() {
      await app.close();
      rmSync(work, { recursive: true, force: true });
    },
  };
}

export function answerDialogs(file, ...paths) {
  writeFileSync(file, paths.map((p) => JSON.stringify(p)).join('\n'));
}

export async function whenReady(app) {
  await waitFor(() => app.driver.executeScript('return document.body.dataset.ready === "true"'), { what: 'start-up' });
}

/** What a user sees: tab names, the active one, status line, state, badge, message, launcher. */
export function pageState(app) {
  return app.driver.executeScript(`
    const shown = (id) => { const e = document.getElementById(id); return e.hidden ? null : e.textContent; };
    const tabs = [...document.querySelectorAll('#tab-list .tab')];
    const studio = document.getElementById('studio');
    return {
      tabs: tabs.map((t) => t.querySelector('.tab-label').textContent),
      canvasTabs: tabs.filter((t) => t.classList.contains('tab-canvas')).length,
      active: tabs.find((t) => t.classList.contains('active'))?.querySelector('.tab-label').textContent ?? null,
      status: document.getElementById('status').textContent,
      docState: studio.dataset.docState,
      badge: shown('status-badge'),
      message: shown('message'),
      launcher: studio.classList.contains('launcher-active'),
      busy: studio.inert,
    };`);
}

/** Opens a drawing through the File menu with the dialog answering `path`. */
export async function openThroughDialog(app, answers, path) {
  answerDialogs(answers, path);
  await app.activateMenu('open');
  const name = basename(path).replace(/\.(quillary|sketchloom)$/i, '');
  return waitFor(async () => {
    const state = await pageState(app);
    return state.active === name && !state.busy ? state : null;
  }, { what: `the tab of ${name}` });
}

/**
 * Saves a picture of a window (title matched whole, the main window by default) to build/artifacts.
 * Taken from the X server: the driver's own snapshot can stall while the canvas repaints.
 */
export async function screenshot(name, title = '.* Quillary') {
  const dir = join(buildDir, 'artifacts');
  mkdirSync(dir, { recursive: true });
  await new Promise((resolve) => setTimeout(resolve, 600));
  const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`]);
  const id = stdout.trim().split('\n')[0];
  await run('import', ['-window', id, join(dir, name)]);
}
