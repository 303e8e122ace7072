// Paints a paper behind the drawing: its light base colour, then its dots, grid or rule lines
// fixed to scene multiples of 24 units. Textured papers show their base colour only, as
// thumbnails do in the editor.
import { Box } from './geometry';
import { Paper } from './palette';
import { Defs, el } from './svg';

const base: Record<Paper, string> = {
  paper: '#fcfcfb', grid: '#fcfcfb', white: '#ffffff', watercolor: '#f6f1e7', linen: '#efe9dc', kraft: '#e4d5be',
  engineering: '#f4efe0', blueprint: '#13314f', slate: '#1c2023',
  notebook: '#fffaf0', crosshair: '#eff7f2', manuscript: '#faf6f0',
};

const step = 24;

// Lines every `every` units, one line centred on each multiple, `width` units wide.
function linePattern(defs: Defs, every: number, colour: string, width: number): string {
  const half = every / 2;
  return defs.add((id) =>
    el('pattern', { id, patternUnits: 'userSpaceOnUse', x: -half, y: -half, width: every, height: every },
      el('rect', { x: half - width / 2, y: 0, width, height: every, fill: colour }) +
      el('rect', { x: 0, y: half - width / 2, width: every, height: width, fill: colour })));
}

function tilePattern(defs: Defs, height: number, marks: [number, number, number, number][], colour: string): string {
  return defs.add((id) =>
    el('pattern', { id, patternUnits: 'userSpaceOnUse', x: 0, y: 0, width: step, height },
      marks.map(([x, y, width, h]) => el('rect', { x, y, width, height: h, fill: colour })).join('')));
}

// unit: the size of one output pixel in scene units (lines stay at least a pixel wide).
export function paperSvg(paper: Paper, frame: Box, defs: Defs, unit: number): string {
  const area = { x: frame.minX, y: frame.minY, width: frame.maxX - frame.minX, height: frame.maxY - frame.minY };
  const layers = [el('rect', { ...area, fill: base[paper] })];
  const fillWith = (id: string) => layers.push(el('rect', { ...area, fill: `url(#${id})` }));
  const minor = Math.max(unit, 0.5);
  switch (paper) {
    case 'paper':
      fillWith(defs.add((id) =>
        el('pattern', { id, patternUnits: 'userSpaceOnUse', x: -step / 2, y: -step / 2, width: step, height: step },
          el('circle', { cx: step / 2, cy: step / 2, r: Math.max(unit, 1.15), fill: '#c9cdd2' }))));
      break;
    case 'grid':
      fillWith(linePattern(defs, step, '#e0e4ea', minor));
      break;
    case 'engineering':
    case 'blueprint': {
      const light = paper === 'engineering';
      fillWith(linePattern(defs, step, light ? 'rgba(65,118,96,0.12)' : 'rgba(130,194,255,0.13)', minor));
      fillWith(linePattern(defs, step * 4, light ? 'rgba(54,106,84,0.24)' : 'rgba(170,218,255,0.28)', Math.max(unit, 0.85)));
      break;
    }
    case 'notebook':
      fillWith(tilePattern(defs, 24, [[0, 23, 24, 1]], '#c2d3df'));
      break;
    case 'crosshair':
      fillWith(tilePattern(defs, 24, [[9, 11.5, 6, 1], [11.5, 9, 1, 6]], '#a6c3b2'));
      break;
    case 'manuscript':
      fillWith(tilePattern(defs, 72, [0, 1, 2, 3, 4].map((k) => [0, 16 + 8 * k, 24, 1]), '#c8bbb0'));
      break;
    default:
      break;
  }
  return layers.join('');
}
