import { writeFileSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { spawn } from 'node:child_process';
import { launchEditor, openThroughDialog, clickOnCanvas, pressKey } from './lib/editor.mjs';
test('dbg', async () => {
  const editor = await launchEditor('dbg-');
  const { app, work, answers } = editor;
  const path = join(work, 'b.quillary');
  writeFileSync(path, JSON.stringify({ version: 4, json: { version: '7.4.0', objects: [] }, background: 'paper', updatedAt: 1 }));
  await openThroughDialog(app, answers, path);
  const png = await app.driver.executeAsyncScript(`const done = arguments[0]; const c = document.createElement('canvas'); c.width = 300; c.height = 200;
    const g = c.getContext('2d'); g.fillStyle = '#3366cc'; g.fillRect(0, 0, 300, 200); g.fillStyle = '#ffcc00'; g.fillRect(50, 50, 100, 60);
    done(c.toDataURL('image/png'));`);
  writeFileSync(join(work, 'p.png'), Buffer.from(png.split(',')[1], 'base64'));
  const clip = spawn('xclip', ['-selection', 'clipboard', '-t', 'image/png', '-i', join(work, 'p.png')], { stdio: 'ignore' });
  await new Promise((r) => setTimeout(r, 500));
  const { execFileSync } = await import('node:child_process');
  console.log(execFileSync('xclip', ['-selection', 'clipboard', '-t', 'TARGETS', '-o']).toString().replace(/\n/g, ' '));
  await app.driver.executeScript(`window.__pastes = []; document.addEventListener('paste', (e) => { window.__pastes.push([...e.clipboardData.types, e.clipboardData.files.length]); navigator.clipboard.read().then(async (items) => { for (const it of items) { window.__pastes.push(it.types); for (const t of it.types) { const b = await it.getType(t); window.__pastes.push(t + ':' + b.size); } } }, (err) => window.__pastes.push('err ' + err)); }, true);`);
  await pressKey(app, 'v'); // select tool? no
  await app.pressKeys('ctrl+v');
  await new Promise((r) => setTimeout(r, 2000));
  console.log(JSON.stringify(await app.driver.executeScript('return window.__pastes')));
  console.log(readFileSync(path, 'utf8').slice(0, 300));
  clip.kill();
  await editor.close();
});
