// Compares the thumbnailer's pictures of the fixture drawings with a reference rendering of the
// same documents by the canvas library the editor draws with (Fabric.js in headless Chromium):
// the objects over the paper's base colour, framed on their bounds plus the same margin.
// Both are reduced to 24 × 24 and compared by mean channel difference.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchChromium } from '../browser/lib/chromium.mjs';

const root = resolve(import.meta.dirname, '../..');
const build = process.env.QUILLARY_BUILD ?? join(root, 'build');
const thumbnailer = join(build, 'QuillaryQuickLook', 'quillary-thumbnailer');
const fixtures = join(root, 'tests', 'preview', 'fixtures');
const paperBase = { blueprint: '#13314f', paper: '#fcfcfb', kraft: '#e4d5be' };

let browser;
let page;
let scratch;

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'quillary-preview-'));
  browser = await launchChromium(join(scratch, 'profile'));
  page = await browser.newPage();
  await page.setContent('<!doctype html><html><body></body></html>');
  await page.addScriptTag({ path: join(root, 'node_modules/fabric/dist/index.min.js') });
});

after(async () => {
  await browser?.close();
  rmSync(scratch, { recursive: true, force: true });
});

// In the page: the reference picture, and the reduced pixels of any picture.
async function reference(documentText, size) {
  return page.evaluate(async ({ documentText, size, paperBase }) => {
    const doc = JSON.parse(documentText);
    const canvas = new fabric.StaticCanvas(document.createElement('canvas'), { renderOnAddRemove: false });
    await canvas.loadFromJSON(doc.json);
    let box = null;
    for (const object of canvas.getObjects()) {
      if (object.globalCompositeOperation === 'destination-out') continue;
      const r = object.getBoundingRect();
      box = box
        ? { l: Math.min(box.l, r.left), t: Math.min(box.t, r.top), r: Math.max(box.r, r.left + r.width), b: Math.max(box.b, r.top + r.height) }
        : { l: r.left, t: r.top, r: r.left + r.width, b: r.top + r.height };
    }
    const frame = { l: box.l - 24, t: box.t - 24, w: box.r - box.l + 48, h: box.b - box.t + 48 };
    const scale = size / Math.max(frame.w, frame.h);
    canvas.setDimensions({ width: Math.round(frame.w * scale), height: Math.round(frame.h * scale) });
    canvas.setViewportTransform([scale, 0, 0, scale, -frame.l * scale, -frame.t * scale]);
    canvas.backgroundColor = paperBase[doc.background];
    canvas.renderAll();
    return canvas.toDataURL({ format: 'png' });
  }, { documentText, size, paperBase });
}

async function reduced(dataUrl) {
  return page.evaluate(async (dataUrl) => {
    const image = new Image();
    image.src = dataUrl;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = canvas.height = 24;
    const context = canvas.getContext('2d');
    context.imageSmoothingQuality = 'high';
    context.drawImage(image, 0, 0, 24, 24);
    return Array.from(context.getImageData(0, 0, 24, 24).data);
  }, dataUrl);
}

function similarity(a, b) {
  let difference = 0;
  let count = 0;
  for (let i = 0; i < a.length; i += 4) {
    for (let c = 0; c < 3; c++) difference += Math.abs(a[i + c] - b[i + c]);
    count += 3;
  }
  return 1 - difference / count / 255;
}

const pngUrl = (path) => `data:image/png;base64,${readFileSync(path).toString('base64')}`;

for (const name of ['flowchart-blueprint', 'strokes-dots', 'images-kraft']) {
  test(`thumbnail of ${name} matches the reference rendering`, async () => {
    const input = join(fixtures, `${name}.quillary`);
    const output = join(scratch, `${name}.png`);
    execFileSync(thumbnailer, ['-s', '256', input, output], { stdio: ['ignore', 'ignore', 'pipe'] });
    const text = readFileSync(input, 'utf8');
    const expected = await reduced(await reference(text, 256));
    const actual = await reduced(pngUrl(output));
    // Paper alone: what a picture that drew none of the objects would score.
    const blank = expected.map((v, i) => (i % 4 === 3 ? 255 : parseInt(paperBase[JSON.parse(text).background].slice(1 + 2 * (i % 4), 3 + 2 * (i % 4)), 16)));
    const score = similarity(actual, expected);
    const floor = similarity(blank, expected);
    console.log(`${name}: similarity ${score.toFixed(3)} (paper alone ${floor.toFixed(3)})`);
    assert.ok(score > 0.95, `similarity ${score}`);
    assert.ok(1 - score < (1 - floor) / 2, `no closer than half the distance of a blank paper (${score} vs ${floor})`);
  });
}
