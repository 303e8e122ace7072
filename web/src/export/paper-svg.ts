// The paper under a vector export, as SVG: the base colour, then dots, grid or rule lines and
// pattern tiles as vectors fixed to scene multiples, like the standard PNG's paper; a textured
// paper's texture is one embedded tile image repeated.
import {
  GRID_STEP, MAJOR_LINE_EVERY, OVERLAY_COLOURS, OVERLAY_SIZES, PATTERN_TILES, PATTERN_TILE_WIDTH, RULED_COLOURS,
  isPatternPaper, paperBase, type ColourContext,
} from '../palette';
import type { Region } from './region';

/** The texture tile, as an image and its size in scene units. */
export interface TextureTile {
  href: string;
  size: number;
}

const n = (value: number): string => String(Math.round(value * 1000) / 1000);
const attrs = (values: Record<string, string | number>): string =>
  Object.entries(values).map(([k, v]) => ` ${k}="${typeof v === 'number' ? n(v) : v}"`).join('');
const el = (name: string, values: Record<string, string | number>, children = ''): string =>
  children ? `<${name}${attrs(values)}>${children}</${name}>` : `<${name}${attrs(values)}/>`;

/** A repeating pattern whose tile starts at the scene origin, filling the region. */
function tiled(id: string, region: Region, x: number, y: number, width: number, height: number, tile: string): string {
  const pattern = el('pattern', { id, patternUnits: 'userSpaceOnUse', x, y, width, height }, tile);
  return `<defs>${pattern}</defs>${el('rect', { x: region.left, y: region.top, width: region.width, height: region.height, fill: `url(#${id})` })}`;
}

/** Lines every `every` units, one centred on each multiple. */
function lines(id: string, region: Region, every: number, width: number, colour: string): string {
  const half = every / 2;
  return tiled(id, region, -half, -half, every, every,
    el('rect', { x: half - width / 2, y: 0, width, height: every, fill: colour }) +
    el('rect', { x: 0, y: half - width / 2, width: every, height: width, fill: colour }));
}

/**
 * `unit`: one output pixel in scene units of the matching PNG, the least width of a line or dot.
 * `texture`: the tile of a textured paper, placed as the PNG places it (from the region's corner).
 */
export function paperSvg(context: ColourContext, region: Region, unit: number, texture?: TextureTile): string {
  const { paper, appearance } = context;
  const area = { x: region.left, y: region.top, width: region.width, height: region.height };
  if (isPatternPaper(paper)) {
    const tile = PATTERN_TILES[paper];
    const { base, line } = tile.colours[appearance];
    return `<g id="paper">${el('rect', { ...area, fill: base })}${tiled('paper-pattern', region, 0, 0, PATTERN_TILE_WIDTH, tile.height,
      tile.marks.map(([x, y, width, height]) => el('rect', { x, y, width, height, fill: line })).join(''))}</g>`;
  }
  const layers = [el('rect', { ...area, fill: paperBase(paper, appearance) })];
  if (texture) {
    layers.push(tiled('paper-texture', region, region.left, region.top, texture.size, texture.size,
      el('image', { width: texture.size, height: texture.size, href: texture.href, preserveAspectRatio: 'none' })));
  }
  const minor = Math.max(unit, OVERLAY_SIZES.minorLine);
  if (paper === 'paper') {
    const r = Math.max(unit, OVERLAY_SIZES.dotRadius);
    layers.push(tiled('paper-dots', region, -GRID_STEP / 2, -GRID_STEP / 2, GRID_STEP, GRID_STEP,
      el('circle', { cx: GRID_STEP / 2, cy: GRID_STEP / 2, r, fill: OVERLAY_COLOURS.dots[appearance] })));
  } else if (paper === 'grid') {
    layers.push(lines('paper-grid', region, GRID_STEP, minor, OVERLAY_COLOURS.grid[appearance]));
  } else if (paper === 'engineering' || paper === 'blueprint') {
    const colours = RULED_COLOURS[paper][appearance];
    layers.push(lines('paper-minor', region, GRID_STEP, minor, colours.minor));
    layers.push(lines('paper-major', region, GRID_STEP * MAJOR_LINE_EVERY, Math.max(unit, OVERLAY_SIZES.majorLine), colours.major));
  }
  return `<g id="paper">${layers.join('')}</g>`;
}

/** Puts the paper under the objects of an SVG written by the canvas library (right after its definitions). */
export function underlay(svg: string, paper: string): string {
  const at = svg.indexOf('</defs>');
  if (at < 0) return svg;
  const end = at + '</defs>'.length;
  return svg.slice(0, end) + paper + svg.slice(end);
}
