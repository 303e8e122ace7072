// The export dialog in the built editor page, opened again and again: each opening is on its own.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { disk, drawing, pause, rect } from './lib/drawings.mjs';
import { openEditorPage } from './lib/editor-page.mjs';

test('an export dialog opened a second time stays open while it writes, and two actions open one dialog', async () => {
  const store = disk({ '/drawings/a.quillary': drawing([rect(100)]) });
  const writes = [];
  const editor = await openEditorPage({
    commands: { ...store.commands, save_export: (args) => new Promise((resolve) => writes.push({ args, resolve })) },
  });
  try {
    const { page } = editor;
    const dialog = page.locator('#export-dialog');
    await editor.emit('file-menu', 'open');
    await editor.idle();
    await editor.emit('file-menu', 'export-all-svg');
    await dialog.locator('.export-close').click();
    await editor.emit('file-menu', 'export-all-svg');
    await dialog.locator('.export-save').click();
    while (!writes.length) await pause(20);
    await page.keyboard.press('Escape');
    await page.mouse.click(5, 5); // on the backdrop
    assert.equal(await dialog.evaluate((d) => d.open), true, 'the dialog stays open while the file is written');
    writes[0].resolve(true);
    await page.waitForFunction(() => !document.getElementById('export-dialog').open);

    await page.evaluate(() => {
      window.__quillary.dispatch('file-menu', 'export-all-4x-png');
      window.__quillary.dispatch('file-menu', 'export-all-4x-png');
    });
    await page.waitForFunction(() => document.getElementById('export-dialog').open);
    await pause(500); // a second dialog would be set up by now
    await dialog.locator('.export-save').click();
    while (writes.length < 2) await pause(20);
    await page.keyboard.press('Escape');
    assert.equal(await dialog.evaluate((d) => d.open), true, 'one dialog, whose write holds it open');
    writes[1].resolve(true);
    await page.waitForFunction(() => !document.getElementById('export-dialog').open);
    assert.equal(writes.length, 2);
  } finally {
    await editor.close();
  }
});
