// The workspace tree and quick search in the real application, driven by real X input on a
// temporary home with one linked folder of drawings: linking, listing, opening, creating,
// renaming, searching and the two-click removal of the folder.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { promisify } from 'node:util';
import { waitFor } from './lib/app.mjs';
import { answerDialogs, elementBox, launchEditor, pageState, xPointer } from './lib/editor.mjs';

const run = promisify(execFile);
const home = mkdtempSync(join(tmpdir(), 'quillary-home-'));
const folder = join(home, 'Sketches');
const drawing = (background) => JSON.stringify({ version: 4, json: { version: '7.4.0', objects: [] }, background, updatedAt: 1 });
let editor, app, pointer;

before(async () => {
  mkdirSync(join(folder, 'archive'), { recursive: true });
  writeFileSync(join(folder, 'Harbour plan.quillary'), drawing('paper'));
  writeFileSync(join(folder, 'Grid study.quillary'), drawing('white'));
  writeFileSync(join(folder, 'notes.txt'), 'not a drawing');
  writeFileSync(join(folder, 'archive', 'Old map.quillary'), drawing('kraft'));
  editor = await launchEditor('quillary-workspace-', { env: { HOME: home } });
  app = editor.app;
  // The window takes its "… — Quillary" title once the start view shows.
  pointer = await waitFor(() => xPointer(app), { what: 'the main window' });
});
after(async () => {
  await editor?.close();
  rmSync(home, { recursive: true, force: true });
});

const typeText = (text) => run('xdotool', ['type', '--delay', '60', text]);
const roots = () => JSON.parse(readFileSync(join(app.dataDir, 'projects.json'), 'utf8'))[0].roots;
const sidebarOpen = () => app.driver.executeScript('return document.getElementById("studio").classList.contains("sidebar-open")');

/** What the tree shows: [depth, text, marks] for each row and note. */
const treeRows = () => app.driver.executeScript(`
  return [...document.querySelectorAll('#library-tree .tree-row, #library-tree .tree-note')].map((row) => [
    Number(row.style.getPropertyValue('--depth')), (row.querySelector('.tree-name') ?? row).textContent,
    ['open', 'dirty', 'active'].filter((c) => row.classList.contains(c)).join(' ')]);`);

/** The centre of a tree row (or of `inner` inside it) whose name is `name`. */
const rowPoint = (name, inner = '') => app.driver.executeScript(`
  const row = [...document.querySelectorAll('#library-tree .tree-row')].find((r) => r.querySelector('.tree-name').textContent === arguments[0]);
  const target = arguments[1] ? row?.querySelector(arguments[1]) : row;
  const b = target?.getBoundingClientRect();
  return b ? [b.left + b.width / 2, b.top + b.height / 2] : null;`, name, inner);

async function showSidebar() {
  if (await sidebarOpen()) return;
  await app.pressKeys('ctrl+backslash');
  await waitFor(sidebarOpen, { what: 'the sidebar' });
  await new Promise((resolve) => setTimeout(resolve, 250)); // its slide-in transition
}

async function clickRow(name, inner = '', button = 1) {
  const point = await waitFor(() => rowPoint(name, inner), { what: `the row ${name}` });
  await pointer.click(...point, button);
}

/** Types a name into the name dialog (its field starts selected) and confirms with Enter. */
async function answerName(name) {
  await waitFor(() => app.driver.executeScript('return document.getElementById("name-dialog")?.open'), { what: 'the name dialog' });
  await typeText(name);
  await run('xdotool', ['key', 'Return']);
}

const activeTab = async (name) => waitFor(async () => {
  const state = await pageState(app);
  return state.active === name && !state.busy ? state : null;
}, { what: `the tab ${name}` });

test('a linked folder is listed in the tree, and a click opens its drawing and marks the row', async () => {
  await showSidebar();
  answerDialogs(editor.answers, folder);
  const add = await waitFor(() => elementBox(app, '.tree-add-folder'), { what: 'Add Local Folder' });
  await pointer.click(add.x, add.y);
  await waitFor(async () => (await treeRows()).length === 4, { what: 'the listed folder' });
  assert.deepEqual(roots(), [folder]);
  assert.deepEqual(await treeRows(), [
    [0, 'Sketches', ''], [1, 'archive', ''], [1, 'Grid study', ''], [1, 'Harbour plan', ''],
  ]);
  assert.equal(await app.driver.executeScript('return document.getElementById("workspace-name").textContent'), 'My Workspace');

  await clickRow('Harbour plan');
  await activeTab('Harbour plan');
  await waitFor(async () => !(await sidebarOpen()), { what: 'the unpinned sidebar to close after opening' });
  await showSidebar();
  assert.deepEqual((await treeRows()).find((row) => row[1] === 'Harbour plan'), [1, 'Harbour plan', 'open active']);

  // A subfolder opens on a click, lists lazily, and stays open: remembered for this project.
  await clickRow('archive');
  await waitFor(async () => (await treeRows()).some((row) => row[1] === 'Old map'), { what: 'the subfolder listing' });
  assert.equal(await app.driver.executeScript(`return localStorage.getItem(arguments[0])`, `expanded:default:${join(folder, 'archive')}`), 'yes');
});

test('New Drawing Here creates the file on disk and opens it; Rename follows in the tab and the recent list', async () => {
  await showSidebar();
  await clickRow('Sketches', '.tree-new-drawing');
  await answerName('Fresh idea');
  const created = join(folder, 'Fresh idea.quillary');
  await activeTab('Fresh idea');
  assert.ok(existsSync(created));
  assert.equal(JSON.parse(readFileSync(created, 'utf8')).version, 4);

  await showSidebar();
  await waitFor(() => rowPoint('Fresh idea'), { what: 'the new row' });
  await clickRow('Fresh idea', '', 3);
  const rename = await waitFor(() => app.driver.executeScript(`
    const item = [...document.querySelectorAll('#tree-menu button')].find((b) => b.textContent === 'Rename…');
    const b = item?.getBoundingClientRect(); return b && [b.left + b.width / 2, b.top + b.height / 2];`), { what: 'the tree menu' });
  await pointer.click(...rename);
  await answerName('Bright idea');
  const state = await activeTab('Bright idea');
  assert.equal(state.status, 'Renamed');
  assert.equal(state.message, 'Renamed to Bright idea');
  const renamed = join(folder, 'Bright idea.quillary');
  assert.ok(existsSync(renamed) && !existsSync(created));
  const recent = JSON.parse(await app.driver.executeScript('return localStorage.getItem("recent-drawings")'));
  assert.ok(recent.some((entry) => entry.path === renamed && entry.name === 'Bright idea'), 'the recent entry follows');
  assert.ok(!recent.some((entry) => entry.path === created));
});

test('quick search (Ctrl+P) finds a drawing by name and Enter opens it; a command runs through the dispatcher', async () => {
  await app.pressKeys('ctrl+p');
  await waitFor(() => app.driver.executeScript('return document.getElementById("search-dialog").open'), { what: 'quick search' });
  const results = () => app.driver.executeScript(`return [...document.querySelectorAll('#search-dialog .search-result')]
    .map((r) => [r.classList[1], r.querySelector('.search-title').textContent, r.querySelector('.search-subtitle').textContent]);`);
  await typeText('old map');
  await waitFor(async () => (await results()).length === 1, { what: 'the search results' });
  assert.deepEqual(await results(), [['drawing', 'Old map.quillary', 'Sketches/archive']]);
  await run('xdotool', ['key', 'Return']);
  await activeTab('Old map');
  assert.equal(await app.driver.executeScript('return document.getElementById("search-dialog").open'), false);

  await app.pressKeys('ctrl+k');
  await typeText('grid');
  await waitFor(async () => (await results()).some((r) => r[0] === 'command'), { what: 'the grid results' });
  const found = await results();
  assert.deepEqual(found.filter((r) => r[0] === 'drawing'), [['drawing', 'Grid study.quillary', 'Sketches']]);
  assert.deepEqual(found.filter((r) => r[0] === 'command'), [['command', 'Grid', 'Paper']]);
  const command = await elementBox(app, '#search-dialog .search-result.command');
  await pointer.click(command.x, command.y);
  await waitFor(() => app.driver.executeScript('return document.getElementById("paper").dataset.bg === "grid"'), { what: 'the grid paper' });
});

test('removing the folder takes a second click within 3 s; a click after 3 s starts over', async () => {
  await showSidebar();
  const armed = () => app.driver.executeScript('return document.querySelector(".tree-remove")?.classList.contains("armed")');
  const lapsed = () => waitFor(async () => !(await armed()), { what: 'the confirmation to lapse', timeout: 20000 });
  // The armed button grows to the left with its question, so clicks at the first centre stay on it.
  const remove = await waitFor(() => rowPoint('Sketches', '.tree-remove'), { what: 'the remove button' });
  await pointer.move(...remove);
  // The pointer stays where it is: a press and release there is a click.
  const click = async () => {
    await pointer.down();
    await pointer.up();
  };
  await click();
  await waitFor(armed, { what: 'the armed button' });
  assert.equal(await app.driver.executeScript('return document.querySelector(".tree-remove .tree-confirm").textContent'), 'Click again to confirm removal');
  await lapsed();
  await click();
  await new Promise((resolve) => setTimeout(resolve, 1500));
  assert.deepEqual(roots(), [folder], 'the late click only armed it again');
  await lapsed();
  // Two clicks in a row, with no page round trip between them: well within 3 s on any machine.
  await click();
  await click();
  await waitFor(() => elementBox(app, '.tree-add-folder'), { what: 'the empty tree' });
  assert.deepEqual(roots(), []);
});
