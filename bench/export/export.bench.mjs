// Export of a 1,000-object drawing, each beside a bare floor measured in the same run:
//   PNG (scale 2, paper)  against the canvas library's own toBlob of the same region and scale
//   SVG                   against the canvas library's own toSVG
//   PDF (the writer)      against `rsvg-convert -f pdf` of the same SVG, both as processes
// Headless Chromium with software rendering; medians.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { openHarness } from '../../tests/browser/lib/harness.mjs';

const build = process.env.QUILLARY_BUILD ?? resolve(import.meta.dirname, '../../build');
const converter = join(build, 'bench', 'bench_export');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const row = (name, ours, floor, what) =>
  console.log(`  ${name.padEnd(5)} ${ours.toFixed(1).padStart(8)} ms   ${what.padEnd(26)} ${floor.toFixed(1).padStart(8)} ms   ratio ${(ours / floor).toFixed(2)}`);

function timed(command, args, rounds) {
  const times = [];
  for (let i = 0; i < rounds; i++) {
    const start = process.hrtime.bigint();
    const result = spawnSync(command, args, { stdio: ['ignore', 'ignore', 'inherit'] });
    if (result.status !== 0) throw new Error(`${command} failed`);
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  return median(times);
}

const work = mkdtempSync(join(tmpdir(), 'quillary-export-bench-'));
const h = await openHarness('web/tests/browser/export-bench.ts');
try {
  await h.call('mount', 1000);
  const m = await h.call('measure', 7);
  const svg = join(work, 'drawing.svg');
  writeFileSync(svg, await h.call('pdfSvg'));
  const pdf = timed(converter, ['--convert', svg, join(work, 'ours.pdf')], 7);
  const floor = timed('rsvg-convert', ['-f', 'pdf', '-o', join(work, 'rsvg.pdf'), svg], 7);
  console.log('1,000 objects');
  row('PNG', m.png, m.pngFloor, 'canvas toBlob');
  row('SVG', m.svg, m.svgFloor, 'canvas toSVG');
  row('PDF', pdf, floor, 'rsvg-convert -f pdf');
  console.log(`  goal: PDF ≤ 1.2 × rsvg-convert`);
} finally {
  await h.close();
  rmSync(work, { recursive: true, force: true });
}
