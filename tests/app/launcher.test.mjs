// The launcher in the real application, on a temporary home with a linked folder of drawings:
// linking the folder with the + button, browsing and opening with the real pointer and keys, a
// missing recent drawing leaving the list, and every template opening with its content (saved
// and read back from disk). Pictures of the template gallery go to build/artifacts.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, unlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { waitFor } from './lib/app.mjs';
import { answerDialogs, assertPainted, elementBox, launchEditor, pagePointer, pageState, screenshot } from './lib/editor.mjs';

const run = promisify(execFile);
const rect = { type: 'Rect', version: '7.4.0', left: 80, top: 60, width: 240, height: 140, fill: '#e8eefb', stroke: '#3574d4', strokeWidth: 3 };
const drawing = (objects = []) => JSON.stringify({ version: 4, json: { version: '7.4.0', objects }, background: 'grid', updatedAt: 1 });

let editor, app, home, folder;

before(async () => {
  home = mkdtempSync(join(tmpdir(), 'quillary-home-'));
  folder = join(home, 'Drawings');
  mkdirSync(join(folder, 'sub'), { recursive: true });
  writeFileSync(join(folder, 'Alpha.quillary'), drawing([rect]));
  writeFileSync(join(folder, 'Beta.quillary'), drawing());
  writeFileSync(join(folder, 'Gone.quillary'), drawing());
  writeFileSync(join(folder, 'sub', 'Inner.quillary'), drawing());
  editor = await launchEditor('quillary-launcher-', { env: { HOME: home } });
  ({ app } = editor);
});
after(async () => {
  await editor?.close();
  rmSync(home, { recursive: true, force: true });
});

const launcherShown = () => app.driver.executeScript('return document.getElementById("studio").classList.contains("launcher-active")');
async function toLauncher() {
  if (!(await launcherShown())) await app.activateMenu('launcher');
  await waitFor(launcherShown, { what: 'the launcher' });
}
/** What the launcher shows: heading, subtitle, names of the listed items, the folder entries, counts. */
const view = () => app.driver.executeScript(`
  const q = (s) => document.querySelector('#launcher ' + s);
  const all = (s) => [...document.querySelectorAll('#launcher ' + s)];
  return {
    heading: q('.launcher-heading')?.textContent,
    subtitle: q('.launcher-subtitle')?.textContent,
    docs: all('.launcher-body .launcher-doc .launcher-doc-name').map((e) => e.textContent),
    chips: all('.launcher-body .launcher-chip').map((e) => e.textContent),
    roots: all('.launcher-root-open').map((e) => e.textContent),
    hint: q('.launcher-hint')?.textContent ?? null,
    recentCount: q('[data-section="recent"] .launcher-count')?.textContent,
    starredCount: q('[data-section="starred"] .launcher-count')?.textContent,
    highlighted: q('.launcher-body .highlighted .launcher-doc-name')?.textContent ?? null,
  };`);
async function click(selector) {
  await waitFor(() => app.driver.executeScript('return !!document.querySelector(arguments[0])', selector), { what: selector });
  await app.driver.executeScript('document.querySelector(arguments[0]).scrollIntoView({ block: "center" })', selector);
  const box = await waitFor(() => elementBox(app, selector), { what: selector });
  await (await pagePointer(app)).click([box.x, box.y]);
}
async function key(...keys) {
  await run('xdotool', ['search', '--onlyvisible', '--name', '^.* Quillary$', 'windowfocus', '--sync']);
  await run('xdotool', ['key', '--clearmodifiers', ...keys]);
}
const activeIs = (name) => waitFor(async () => ((s) => (s.active === name && !s.busy ? s : null))(await pageState(app)), { what: `the tab ${name}` });

test('a linked folder is listed with its subfolder; a click opens a drawing, the filter and Enter open another', async () => {
  await toLauncher();
  assert.equal((await view()).hint, 'Click + to pin a local folder');
  answerDialogs(editor.answers, folder);
  await click('[data-launcher-mount]');
  await waitFor(async () => (await view()).roots.length === 1, { what: 'the linked folder' });
  assert.deepEqual((await view()).roots, ['Drawings']);

  await click('.launcher-root-open');
  const listed = await waitFor(async () => ((v) => (v.docs.length ? v : null))(await view()), { what: 'the folder listing' });
  assert.equal(listed.heading, 'Drawings');
  assert.equal(listed.subtitle, '~/Drawings');
  assert.deepEqual(listed.chips, ['sub']);
  assert.deepEqual(listed.docs.slice().sort(), ['Alpha', 'Beta', 'Gone']);

  await click('.launcher-doc[title$="/Alpha.quillary"]');
  await activeIs('Alpha');

  await toLauncher();
  await click('.launcher-root-open');
  await waitFor(async () => (await view()).docs.includes('Beta'), { what: 'the folder again' });
  await key('slash');
  await run('xdotool', ['type', '--delay', '40', 'bet']);
  await waitFor(async () => (await view()).docs.join() === 'Beta', { what: 'the filtered listing' });
  await key('Return');
  await activeIs('Beta');
});

test('arrow keys move the highlight and wrap; a missing recent drawing is removed when opened', async () => {
  await toLauncher();
  await click('.launcher-root-open');
  await waitFor(async () => (await view()).docs.includes('Gone'), { what: 'the folder' });
  await click('.launcher-doc[title$="/Gone.quillary"]');
  await activeIs('Gone');
  await app.activateMenu('close-tab'); // an open tab would be switched to, not read again
  await waitFor(async () => !(await pageState(app)).tabs.includes('Gone'), { what: 'Gone closed' });

  await toLauncher();
  await click('[data-section="recent"]');
  const recent = await waitFor(async () => ((v) => (v.docs.length === 3 ? v : null))(await view()), { what: 'three recent drawings' });
  // Closing Gone switched to Beta, and leaving Beta for the launcher brought it to the top.
  assert.deepEqual(recent.docs, ['Beta', 'Gone', 'Alpha']);
  assert.equal(recent.recentCount, '3');
  // The quick-start templates come first: four of them, then the drawings.
  const highlighted = (name) => waitFor(async () => (await view()).highlighted === name, { what: `${name} highlighted` });
  for (let i = 0; i < 5; i++) await key('Down');
  await highlighted('Beta');
  for (let i = 0; i < 5; i++) await key('Up');
  await highlighted('Alpha'); // up from the first item wraps to the last
  await key('Escape');

  unlinkSync(join(folder, 'Gone.quillary'));
  await click('.launcher-doc[title$="/Gone.quillary"]');
  const state = await waitFor(async () => ((s) => (s.message && !s.busy ? s : null))(await pageState(app)), { what: 'the message' });
  assert.equal(state.message, 'Drawing moved or deleted; removed from recent list');
  assert.ok(state.launcher);
  assert.deepEqual((await view()).docs, ['Beta', 'Alpha']);
  const stored = JSON.parse(await app.driver.executeScript('return localStorage.getItem("recent-drawings")'));
  assert.deepEqual(stored.map((entry) => entry.name), ['Beta', 'Alpha']);
});

test('New Here asks for a name, creates the drawing in the shown folder and opens it', async () => {
  await toLauncher();
  await click('.launcher-root-open');
  await waitFor(async () => (await view()).chips.includes('sub'), { what: 'the folder' });
  await click('.launcher-chip[data-folder$="/sub"]');
  const sub = await waitFor(async () => ((v) => (v.heading === 'sub' && v.docs.length ? v : null))(await view()), { what: 'the subfolder' });
  assert.deepEqual([sub.subtitle, sub.docs], ['~/Drawings/sub', ['Inner']]);
  await click('[data-folder-new]');
  await waitFor(() => app.driver.executeScript('return document.getElementById("name-dialog")?.open && document.activeElement.id === "name-dialog-input"'), { what: 'the name prompt' });
  assert.equal(await app.driver.executeScript('return document.getElementById("name-dialog-input").value'), 'Untitled');
  await key('ctrl+a');
  await run('xdotool', ['type', '--delay', '40', 'Fresh']);
  await key('Return');
  await activeIs('Fresh');
  const created = JSON.parse(readFileSync(join(folder, 'sub', 'Fresh.quillary'), 'utf8'));
  assert.deepEqual([created.version, created.background, created.json.objects], [4, 'paper', []]);

  await toLauncher();
  await click('.launcher-root-open');
  await click('.launcher-chip[data-folder$="/sub"]');
  await waitFor(async () => (await view()).docs.length === 2, { what: 'the new drawing listed' });
  await click('[data-folder-back]');
  await waitFor(async () => (await view()).heading === 'Drawings', { what: 'back at the root' });
});

test('the item menu stars a drawing and removes it from recent; unlinking a folder takes two clicks', async () => {
  await toLauncher();
  await click('[data-section="recent"]');
  await waitFor(async () => (await view()).docs.includes('Alpha'), { what: 'Alpha in recent' });
  const menuLabels = () => app.driver.executeScript('const m = document.getElementById("launcher-menu"); return m.hidden ? null : [...m.querySelectorAll("button")].map((b) => b.textContent)');
  const rightClick = async (selector) => {
    const box = await elementBox(app, selector);
    await (await pagePointer(app)).move([box.x, box.y]);
    await run('xdotool', ['click', '3']);
    return waitFor(menuLabels, { what: 'the item menu' });
  };
  const alpha = '.launcher-doc[title$="/Alpha.quillary"]';
  assert.deepEqual(await rightClick(alpha), ['Open Drawing', 'Star', 'Show in File Manager', 'Copy Path', 'Remove from recent']);
  await click('#launcher-menu button:nth-child(2)');
  await waitFor(async () => (await view()).starredCount === '1', { what: 'one starred drawing' });
  assert.equal(await app.driver.executeScript(`return document.querySelector('${alpha} .launcher-star').classList.contains('starred')`), true);
  assert.deepEqual((await rightClick(alpha))[1], 'Remove star');
  await click('#launcher-menu button:nth-child(5)');
  await waitFor(async () => !(await view()).docs.includes('Alpha'), { what: 'Alpha gone from recent' });
  await click('[data-section="starred"]');
  await waitFor(async () => (await view()).docs.join() === 'Alpha', { what: 'Alpha starred' });

  const remove = '.launcher-root-remove';
  const asking = () => app.driver.executeScript(`return document.querySelector('${remove}')?.classList.contains('confirm') ?? null`);
  await click(remove);
  await waitFor(async () => (await asking()) === true, { what: 'the first click asking' });
  await waitFor(async () => (await asking()) === false, { what: 'the question withdrawn after three seconds' });
  assert.deepEqual((await view()).roots, ['Drawings'], 'one click only asks');
  await click(remove);
  // Asking again shows at once; an unlink would remove the row instead.
  await waitFor(async () => (await asking()) !== false, { what: 'the second click handled' });
  assert.equal(await asking(), true, 'a click after three seconds asks again');
  assert.deepEqual((await view()).roots, ['Drawings']);
  await click(remove);
  await waitFor(async () => (await view()).hint === 'Click + to pin a local folder', { what: 'the folder unlinked' });
  assert.deepEqual(JSON.parse(readFileSync(join(app.dataDir, 'projects.json'), 'utf8'))[0].roots, []);
});

// What each template leaves on disk once saved: its paper, and texts that show its content.
const TEMPLATES = [
  ['blank-dots', 'Untitled', 'paper', []],
  ['mindmap', 'Mind map', 'paper', ['Central topic', 'Ideas', 'Questions', 'Next steps']],
  ['flow-approval', 'Approval Flowchart', 'paper', ['Start', 'Submit proposal', 'Approved?', 'Publish release', 'Yes', 'Revise']],
  ['present-blueprint', 'Blueprint Deck', 'blueprint', ['Architecture walkthrough', 'Double-click to edit the title · Use the toolbar below to draw']],
  ['work-kanban', 'Task Kanban', 'paper', ['Task Kanban', 'To do', 'Sort interview notes', 'Draft acceptance criteria', 'In progress', 'Done']],
  ['work-weekly', 'Weekly Planner', 'linen', ['Weekly goal', 'Test the prototype with users by Friday', 'Monday', 'Share findings']],
  ['work-priority', 'Priority Matrix', 'white', ['Important & urgent · Do now', 'Drop the duplicate weekly report']],
  ['work-meeting', 'Meeting Notes', 'paper', ['Agenda', 'Discussion & decisions', 'Action items']],
  ['work-retro', 'Sprint Retrospective', 'linen', ['Keep doing', 'Stop logging progress twice', 'Next sprint experiment']],
  ['work-storyboard', 'Three-Panel Storyboard', 'grid', ['Opening', 'Action', 'Outcome']],
  ['flow-system', 'System Architecture', 'engineering', ['Client request', 'API gateway', 'Cache hit?', 'Return response', 'Service and database', 'Hit', 'Miss']],
  ['blank-grid', 'Untitled', 'grid', []],
  ['blank-watercolor', 'Untitled', 'watercolor', []],
  ['present-slate', 'Chalkboard Present', 'slate', ['Live whiteboard session']],
  ['math-grid', 'Coordinate Sketch', 'white', ['Function and notes', 'y = f(x)']],
  ['sample-wave', 'Waveform Study', 'paper', []],
];

/** Every text of a saved drawing: texts, node titles and connector titles. */
function textsOf(objects, found = []) {
  for (const o of objects) {
    if (typeof o.text === 'string') found.push(o.text);
    if (o.sketchloomConnection?.title) found.push(o.sketchloomConnection.title);
    if (Array.isArray(o.objects)) textsOf(o.objects, found);
  }
  return found;
}

test('every template opens with its content, chosen from the gallery with the pointer', async () => {
  for (const [id, name, paper, texts] of TEMPLATES) {
    await toLauncher();
    await click('[data-section="templates"]');
    await click(`.launcher-template[data-template="${id}"]`);
    await activeIs(name);
    const path = join(editor.work, `${id}.quillary`);
    answerDialogs(editor.answers, path);
    await app.activateMenu('save');
    await waitFor(() => existsSync(path), { what: `${id} saved` });
    const saved = JSON.parse(readFileSync(path, 'utf8'));
    assert.equal(saved.background, paper, id);
    const objects = saved.json.objects;
    if (id.startsWith('blank-')) assert.equal(objects.length, 0, id);
    else assert.ok(objects.length > 0, `${id} has content`);
    const found = textsOf(objects);
    for (const text of texts) assert.ok(found.includes(text), `${id}: "${text}" in ${JSON.stringify(found)}`);
    if (id === 'mindmap') assert.equal(objects.filter((o) => o.sketchloomMindTopic).length, 4);
    await waitFor(async () => !(await pageState(app)).busy);
    await app.activateMenu('close-tab');
    await waitFor(async () => !(await pageState(app)).tabs.includes(`${id}`), { what: `${id} closed` });
  }
});

test('pictures of the template gallery (and the recent drawings) in light and dark', async () => {
  const settings = (await app.invoke('get_settings')).value;
  const pictures = {};
  for (const appearance of ['light', 'dark']) {
    await app.invoke('save_settings', { settings: { ...settings, appearance } });
    await waitFor(() => app.driver.executeScript('return document.documentElement.dataset.appearance === arguments[0]', appearance));
    await toLauncher();
    await click('[data-section="templates"]');
    pictures[appearance] = await screenshot(`launcher-templates-${appearance}.png`);
    assertPainted(pictures[appearance], `the ${appearance} gallery`);
    await click('[data-section="recent"]');
    assertPainted(await screenshot(`launcher-recent-${appearance}.png`), `the ${appearance} recent drawings`);
  }
  assert.ok(pictures.dark.brightness + 0.1 < pictures.light.brightness, JSON.stringify(pictures));
  await app.invoke('save_settings', { settings });
});
