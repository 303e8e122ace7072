// Paints a paper behind the drawing, as the editor paints it in its light appearance: its base
// colour, then its dots, grid or rule lines fixed to scene multiples of the grid step. Textured
// papers show their base colour only, as thumbnails do in the editor.
import { GRID_STEP, MAJOR_LINE_EVERY, OVERLAY_COLOURS, OVERLAY_SIZES, RULED_COLOURS } from '../../web/src/palette/overlays';
import { isPatternPaper, paperBase, type Paper } from '../../web/src/palette/papers';
import { PATTERN_TILES, PATTERN_TILE_WIDTH } from '../../web/src/palette/patterns';
import { Box } from './geometry';
import { Defs, el } from './svg';

// Lines every `every` units, one line centred on each multiple, `width` units wide.
function linePattern(defs: Defs, every: number, colour: string, width: number): string {
  const half = every / 2;
  return defs.add((id) =>
    el('pattern', { id, patternUnits: 'userSpaceOnUse', x: -half, y: -half, width: every, height: every },
      el('rect', { x: half - width / 2, y: 0, width, height: every, fill: colour }) +
      el('rect', { x: 0, y: half - width / 2, width: every, height: width, fill: colour })));
}

// unit: the size of one output pixel in scene units (lines stay at least a pixel wide).
export function paperSvg(paper: Paper, frame: Box, defs: Defs, unit: number): string {
  const area = { x: frame.minX, y: frame.minY, width: frame.maxX - frame.minX, height: frame.maxY - frame.minY };
  const layers = [el('rect', { ...area, fill: paperBase(paper, 'light') })];
  const fillWith = (id: string) => layers.push(el('rect', { ...area, fill: `url(#${id})` }));
  const minor = Math.max(unit, OVERLAY_SIZES.minorLine);
  if (isPatternPaper(paper)) {
    const tile = PATTERN_TILES[paper];
    fillWith(defs.add((id) =>
      el('pattern', { id, patternUnits: 'userSpaceOnUse', x: 0, y: 0, width: PATTERN_TILE_WIDTH, height: tile.height },
        tile.marks.map(([x, y, width, height]) => el('rect', { x, y, width, height, fill: tile.colours.light.line })).join(''))));
  } else if (paper === 'paper') {
    fillWith(defs.add((id) =>
      el('pattern', { id, patternUnits: 'userSpaceOnUse', x: -GRID_STEP / 2, y: -GRID_STEP / 2, width: GRID_STEP, height: GRID_STEP },
        el('circle', { cx: GRID_STEP / 2, cy: GRID_STEP / 2, r: Math.max(unit, OVERLAY_SIZES.dotRadius), fill: OVERLAY_COLOURS.dots.light }))));
  } else if (paper === 'grid') {
    fillWith(linePattern(defs, GRID_STEP, OVERLAY_COLOURS.grid.light, minor));
  } else if (paper === 'engineering' || paper === 'blueprint') {
    const colours = RULED_COLOURS[paper].light;
    fillWith(linePattern(defs, GRID_STEP, colours.minor, minor));
    fillWith(linePattern(defs, GRID_STEP * MAJOR_LINE_EVERY, colours.major, Math.max(unit, OVERLAY_SIZES.majorLine)));
  }
  return layers.join('');
}
