// Paints a paper into a raster whose pixel (0, 0) shows scene point (left, top) at `scale` px per unit.
import type { ColourContext } from './context';
import { GRID_STEP, MAJOR_LINE_EVERY, OVERLAY_COLOURS, OVERLAY_SIZES, RULED_COLOURS } from './overlays';
import {
  isPatternPaper, isTexturedPaper, paperBase, type Appearance, type PatternPaper, type TexturedPaper,
} from './papers';
import { PATTERN_TILES, PATTERN_TILE_SCALE, PATTERN_TILE_WIDTH } from './patterns';
import { TEXTURE_SIZE, textureTile } from './textures';

type Context2D = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;
type TileCanvas = OffscreenCanvas | HTMLCanvasElement;

function makeCanvas(width: number, height: number): TileCanvas {
  if (typeof OffscreenCanvas !== 'undefined') return new OffscreenCanvas(width, height);
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  return canvas;
}

function context2d(canvas: TileCanvas): Context2D {
  const ctx = canvas.getContext('2d') as Context2D | null;
  if (!ctx) throw new Error('Canvas 2D unavailable');
  return ctx;
}

const tiles = new Map<string, TileCanvas>();

// Screen tiles depend on the zoom: only the latest is kept, which is the one every pan frame reuses.
let screenTile: { key: string; tile: TileCanvas } | null = null;

function latestScreenTile(key: string, build: () => TileCanvas): TileCanvas {
  if (screenTile?.key !== key) screenTile = { key, tile: build() };
  return screenTile.tile;
}

function cachedTile(key: string, build: () => TileCanvas): TileCanvas {
  let tile = tiles.get(key);
  if (!tile) {
    tile = build();
    tiles.set(key, tile);
  }
  return tile;
}

function textureCanvas(paper: TexturedPaper, appearance: Appearance): TileCanvas {
  return cachedTile(`texture:${paper}:${appearance}`, () => {
    const canvas = makeCanvas(TEXTURE_SIZE, TEXTURE_SIZE);
    const image = new ImageData(textureTile(paper, appearance), TEXTURE_SIZE, TEXTURE_SIZE);
    context2d(canvas).putImageData(image, 0, 0);
    return canvas;
  });
}

/** A pattern paper's tile at `unit` raster pixels per tile unit. */
function drawPatternTile(paper: PatternPaper, appearance: Appearance, unit: number): TileCanvas {
  const tile = PATTERN_TILES[paper];
  const canvas = makeCanvas(Math.max(1, Math.round(PATTERN_TILE_WIDTH * unit)), Math.max(1, Math.round(tile.height * unit)));
  const ctx = context2d(canvas);
  const { base, line } = tile.colours[appearance];
  ctx.fillStyle = base;
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  ctx.fillStyle = line;
  for (const [x, y, w, h] of tile.marks) ctx.fillRect(x * unit, y * unit, Math.max(1, w * unit), Math.max(1, h * unit));
  return canvas;
}

const patternCanvas = (paper: PatternPaper, appearance: Appearance): TileCanvas =>
  cachedTile(`pattern:${paper}:${appearance}`, () => drawPatternTile(paper, appearance, PATTERN_TILE_SCALE));

/** Raster position of the first line of an axis whose lines sit every `step` px at scene multiples. */
export function firstLineOffset(origin: number, scale: number, step: number): number {
  return ((-origin * scale) % step + step) % step;
}

function lines(ctx: Context2D, width: number, height: number, left: number, top: number, scale: number,
  step: number, lineWidth: number, colour: string): void {
  ctx.fillStyle = colour;
  for (let x = firstLineOffset(left, scale, step); x < width; x += step) ctx.fillRect(x, 0, lineWidth, height);
  for (let y = firstLineOffset(top, scale, step); y < height; y += step) ctx.fillRect(0, y, width, lineWidth);
}

/**
 * Dots on screen come from a one-dot tile repeated as a pattern: a frame of a panning view cannot
 * afford an arc per dot (thousands on a large window).
 */
function screenDots(ctx: Context2D, width: number, height: number, left: number, top: number, scale: number,
  step: number, colour: string): void {
  const size = Math.max(2, Math.round(step));
  const radius = Math.max(1, OVERLAY_SIZES.dotRadius * Math.min(scale, 1.5)) * (size / step);
  const tile = latestScreenTile(`dots:${colour}:${size}:${radius}`, () => {
    const canvas = makeCanvas(size, size);
    const tileCtx = context2d(canvas);
    tileCtx.fillStyle = colour;
    tileCtx.beginPath();
    tileCtx.arc(size / 2, size / 2, radius, 0, Math.PI * 2);
    tileCtx.fill();
    return canvas;
  });
  const pattern = ctx.createPattern(tile, 'repeat');
  if (!pattern) return;
  pattern.setTransform(new DOMMatrix()
    .translate(Math.round(firstLineOffset(left, scale, step) - step / 2), Math.round(firstLineOffset(top, scale, step) - step / 2))
    .scale(step / size));
  ctx.fillStyle = pattern;
  ctx.fillRect(0, 0, width, height);
}

/**
 * How the canvas area differs from an export: dots every half step, textures moving with the
 * view, and rules and dots thinned out by doubling while their step would be under this many
 * pixels, so that a far zoom shows a quiet paper instead of a smear.
 */
export const SCREEN_MIN_STEP_PX = 8;

export function paintBackground(ctx: Context2D, context: ColourContext, width: number, height: number,
  left: number, top: number, scale: number, onScreen = false): void {
  const { paper, appearance } = context;
  ctx.save();
  try {
    if (isPatternPaper(paper)) {
      // On screen the tile is drawn at the view's own scale, so no frame has to shrink it.
      const tile = onScreen
        ? latestScreenTile(`pattern:${paper}:${appearance}:${scale}`, () => drawPatternTile(paper, appearance, scale))
        : patternCanvas(paper, appearance);
      const pattern = ctx.createPattern(tile, 'repeat');
      if (!pattern) return;
      const unit = onScreen ? tile.width / PATTERN_TILE_WIDTH : PATTERN_TILE_SCALE;
      pattern.setTransform(new DOMMatrix()
        .translate(onScreen ? Math.round(-left * scale) : -left * scale, onScreen ? Math.round(-top * scale) : -top * scale)
        .scale(scale / unit));
      ctx.fillStyle = pattern;
      ctx.fillRect(0, 0, width, height);
      return;
    }
    ctx.fillStyle = paperBase(paper, appearance);
    ctx.fillRect(0, 0, width, height);
    if (isTexturedPaper(paper)) {
      const texture = ctx.createPattern(textureCanvas(paper, appearance), 'repeat');
      if (texture) {
        // Whole pixels: a sub-pixel shift would make every frame resample the tile.
        if (onScreen) texture.setTransform(new DOMMatrix().translate(Math.round(-left * scale), Math.round(-top * scale)));
        ctx.fillStyle = texture;
        ctx.fillRect(0, 0, width, height);
      }
    }
    const thin = (step: number) => {
      while (onScreen && step < SCREEN_MIN_STEP_PX) step *= 2;
      return step;
    };
    const step = thin(GRID_STEP * scale);
    const minor = Math.max(1, OVERLAY_SIZES.minorLine * scale);
    if (paper === 'grid') {
      lines(ctx, width, height, left, top, scale, step, minor, OVERLAY_COLOURS.grid[appearance]);
    } else if (paper === 'paper' && onScreen) {
      screenDots(ctx, width, height, left, top, scale, thin((GRID_STEP / 2) * scale), OVERLAY_COLOURS.dots[appearance]);
    } else if (paper === 'paper') {
      const dotStep = step;
      ctx.fillStyle = OVERLAY_COLOURS.dots[appearance];
      const radius = Math.max(1, OVERLAY_SIZES.dotRadius * scale);
      ctx.beginPath();
      // Start one step early: a dot just off the raster edge still shows part of itself.
      for (let y = firstLineOffset(top, scale, dotStep) - dotStep; y < height + radius; y += dotStep) {
        for (let x = firstLineOffset(left, scale, dotStep) - dotStep; x < width + radius; x += dotStep) {
          ctx.moveTo(x + radius, y);
          ctx.arc(x, y, radius, 0, Math.PI * 2);
        }
      }
      ctx.fill();
    } else if (paper === 'engineering' || paper === 'blueprint') {
      const colours = RULED_COLOURS[paper][appearance];
      lines(ctx, width, height, left, top, scale, step, minor, colours.minor);
      lines(ctx, width, height, left, top, scale, thin(MAJOR_LINE_EVERY * GRID_STEP * scale), Math.max(1, OVERLAY_SIZES.majorLine * scale),
        colours.major);
    }
  } finally {
    ctx.restore();
  }
}
