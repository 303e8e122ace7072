// Exports in the real application: the export dialog with the scripted save dialog writes PNG, SVG
// and PDF files that other programs open; a copy lands on the system clipboard as a PNG.
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { promisify } from 'node:util';
import { waitFor } from './lib/app.mjs';
import { answerDialogs, launchEditor, openThroughDialog } from './lib/editor.mjs';

const PNG_END = Buffer.from([0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82]); // the IEND chunk

const run = promisify(execFile);

const rect = { type: 'Rect', originX: 'left', originY: 'top', left: 40, top: 30, width: 100, height: 50, fill: '#1f2328', strokeWidth: 0 };
const text = { type: 'IText', originX: 'left', originY: 'top', left: 40, top: 100, text: 'Roadmap review', fontSize: 28, fill: '#1f2328',
  fontFamily: 'DejaVu Sans', strokeWidth: 0 };
// The region: (40 − 32, 30 − 32) to the text's far corner plus 32.

let editor;
// Downloads go to the folder the user's XDG settings name.
const configHome = mkdtempSync(join(tmpdir(), 'quillary-export-config-'));
const downloads = join(configHome, 'downloads');
before(async () => {
  writeFileSync(join(configHome, 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
  editor = await launchEditor('quillary-export-', { configHome });
  const path = join(editor.work, 'Roadmap.quillary');
  writeFileSync(path, JSON.stringify({ version: 4, json: { version: '7.4.0', objects: [rect, text] }, background: 'blueprint', updatedAt: 1 }));
  await openThroughDialog(editor.app, editor.answers, path);
});
after(async () => {
  await editor?.close();
  rmSync(configHome, { recursive: true, force: true });
});

const readdirCount = () => readdirSync(editor.work).length;

const menuAction = (action) => editor.app.driver.executeScript(
  `document.getElementById('file-menu').open = true; document.querySelector('#file-menu [data-action="${action}"]').click();`);

const dialogState = () => editor.app.driver.executeScript(`
  const d = document.getElementById('export-dialog');
  return { open: d.open, title: d.querySelector('h2')?.textContent, detail: d.querySelector('.export-detail')?.textContent,
           status: d.querySelector('.export-status')?.textContent, busy: d.querySelector('.export-save')?.disabled };`);

/** Opens the dialog through the file menu and presses its button with the save dialog answering `answer`. */
async function exportThroughDialog(action, answer) {
  await menuAction(action);
  const shown = await waitFor(async () => ((await dialogState()).open ? dialogState() : null), { what: 'the export dialog' });
  answerDialogs(editor.answers, answer);
  await editor.app.driver.executeScript('document.querySelector("#export-dialog .export-save").click()');
  return shown;
}

async function size(file) {
  const { stdout } = await run('identify', ['-format', '%w %h', file]);
  return stdout.split(' ').map(Number);
}

async function pixel(file, x, y) {
  const { stdout } = await run('convert', [file, '-crop', `1x1+${x}+${y}`, '-depth', '8', 'rgba:-'], { encoding: 'buffer' });
  return [...stdout];
}

/** Mean absolute difference per channel (0..255) of two pictures of the same size. */
async function difference(a, b) {
  const { stdout } = await run('compare', ['-metric', 'MAE', a, b, 'null:']).catch((error) => ({ stdout: error.stderr }));
  return Number(/\(([\d.e-]+)\)/.exec(stdout)?.[1] ?? 1) * 255;
}

test('the 4× PNG, transparent PNG and SVG are written where the save dialog says', async () => {
  const large = join(editor.work, 'large.png');
  const shown = await exportThroughDialog('export-all-4x-png', large);
  await waitFor(async () => existsSync(large) && !(await dialogState()).open, { what: 'the 4× PNG' });
  assert.ok(shown.title);
  assert.match(shown.detail, /^Roadmap · .+ · \d+ × \d+ px$/);
  const [width, height] = await size(large);
  assert.equal(shown.detail.endsWith(`${width} × ${height} px`), true);
  const [r, g, b, a] = await pixel(large, 2, 2);
  assert.ok(a === 255 && Math.abs(r - 0x13) < 16 && Math.abs(g - 0x31) < 16 && Math.abs(b - 0x4f) < 16, `blueprint paper ${[r, g, b, a]}`);
  assert.deepEqual(await pixel(large, 4 * 32 + 8, 4 * 32 + 8), [0x1f, 0x23, 0x28, 255]);

  const clear = join(editor.work, 'clear.png');
  await exportThroughDialog('export-all-transparent-png', clear);
  await waitFor(() => existsSync(clear), { what: 'the transparent PNG' });
  // The same region at scale 2 (whole pixels covering it).
  const near = ([a, b], [c, d]) => Math.abs(a - c) <= 1 && Math.abs(b - d) <= 1;
  assert.ok(near(await size(clear), [width / 2, height / 2]), `${await size(clear)} against ${width} × ${height} at 4×`);
  assert.equal((await pixel(clear, 2, 2))[3], 0);

  const svg = join(editor.work, 'plan.svg');
  await exportThroughDialog('export-all-svg', svg);
  await waitFor(() => existsSync(svg), { what: 'the SVG' });
  const markup = readFileSync(svg, 'utf8');
  assert.match(markup, /viewBox="8 -2 /);
  await run('rsvg-convert', ['-o', join(editor.work, 'svg.png'), svg]);
  assert.ok(near(await size(join(editor.work, 'svg.png')), [width / 4, height / 4]));
});

test('the PDF opens in poppler, matches the 4× PNG closely and keeps its text as text', async () => {
  const large = join(editor.work, 'reference.png');
  await exportThroughDialog('export-all-4x-png', large);
  await waitFor(() => existsSync(large), { what: 'the reference PNG' });
  const pdf = join(editor.work, 'plan.pdf');
  const shown = await exportThroughDialog('export-all-pdf', pdf);
  await waitFor(() => existsSync(pdf), { what: 'the PDF' });
  assert.match(shown.detail, / · PDF$/);
  const { stdout: info } = await run('pdfinfo', [pdf]);
  const [width, height] = await size(large);
  const [, w, h] = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(info);
  // 96 CSS pixels to the inch: a unit is 0.75 pt; the PNG has 4 pixels to the unit.
  assert.ok(Math.abs(Number(w) - (width / 4) * 0.75) < 1 && Math.abs(Number(h) - (height / 4) * 0.75) < 1, info);
  const { stdout: words } = await run('pdftotext', [pdf, '-']);
  assert.match(words, /Roadmap review/);
  // Rendered at the PNG's resolution: 4 pixels per unit = 384 dpi.
  await run('pdftoppm', ['-png', '-r', '384', '-singlefile', pdf, join(editor.work, 'pdf')]);
  const rendered = join(editor.work, 'pdf.png');
  const [pw, ph] = await size(rendered);
  assert.ok(Math.abs(pw - width) <= 2 && Math.abs(ph - height) <= 2, `${pw} × ${ph} against ${width} × ${height}`);
  await run('convert', [rendered, '-resize', `${width}x${height}!`, rendered]);
  const diff = await difference(rendered, large);
  assert.ok(diff < 6, `mean difference ${diff}`);
});

test('cancelling the save dialog keeps the export dialog open and writes nothing; Escape then closes it', async () => {
  const before = readdirCount();
  await exportThroughDialog('export-all-svg', null);
  await waitFor(async () => !(await dialogState()).busy, { what: 'the export to end' });
  const state = await dialogState();
  assert.equal(state.open, true);
  assert.equal(state.status, '');
  assert.equal(readdirCount(), before);
  await editor.app.driver.executeScript('document.getElementById("export-dialog").dispatchEvent(new Event("cancel", { cancelable: true }))');
  assert.equal((await dialogState()).open, false);
});

test('copying the canvas puts a PNG with paper on the system clipboard', async () => {
  // Whatever an earlier test left on the clipboard must not pass for the copy.
  await new Promise((done, fail) => {
    const clear = spawn('xclip', ['-selection', 'clipboard'], { stdio: ['pipe', 'ignore', 'ignore'], detached: true });
    clear.on('error', fail);
    clear.stdin.end('cleared', done);
    clear.unref();
  });
  await waitFor(async () => !(await run('xclip', ['-selection', 'clipboard', '-t', 'TARGETS', '-o'], { timeout: 5000 })).stdout.includes('image/png'),
    { what: 'the clipboard cleared' });
  await menuAction('copy-all-png');
  const file = join(editor.work, 'clip.png');
  await waitFor(async () => {
    const { stdout } = await run('xclip', ['-selection', 'clipboard', '-t', 'TARGETS', '-o'], { timeout: 5000 });
    return stdout.includes('image/png');
  }, { what: 'an image on the clipboard' });
  const { stdout } = await run('xclip', ['-selection', 'clipboard', '-t', 'image/png', '-o'], { encoding: 'buffer', maxBuffer: 1 << 26, timeout: 5000 });
  writeFileSync(file, stdout);
  const [width, height] = await size(file);
  const [lw, lh] = await size(join(editor.work, 'large.png'));
  assert.ok(Math.abs(width - lw / 2) <= 1 && Math.abs(height - lh / 2) <= 1, `${width} × ${height}`);
  assert.equal((await pixel(file, 1, 1))[3], 255);
});

test('downloading the canvas PNG twice in a minute keeps both files in the download folder', async () => {
  await menuAction('export-all-png');
  await menuAction('export-all-png');
  const files = await waitFor(() => {
    const names = existsSync(downloads) ? readdirSync(downloads).filter((n) => n.endsWith('.png')) : [];
    // WebKit creates a download's file before it writes it: both must be whole.
    const whole = (n) => readFileSync(join(downloads, n)).subarray(-8).equals(PNG_END);
    return names.length === 2 && names.every(whole) ? names.sort() : null;
  }, { what: 'two downloads' });
  assert.match(files[0], /^sketchloom-\d{12}( \(2\))?\.png$/);
  const [lw, lh] = await size(join(editor.work, 'large.png'));
  const [dw, dh] = await size(join(downloads, files[0]));
  assert.ok(Math.abs(dw - lw / 2) <= 1 && Math.abs(dh - lh / 2) <= 1, `${dw} × ${dh}`);
});
