// The relay scene — what is diffed and sent — and the rules every scene must pass before it leaves.
import { PAPERS } from '../palette/papers';

export type JsonRecord = Record<string, unknown>;

export interface RelayViewport {
  x: number;
  y: number;
  zoom: number;
  width: number;
  height: number;
}

export interface RelayScene {
  background: string;
  objects: Record<string, JsonRecord>;
  order: string[];
  preview: string;
  viewport: RelayViewport;
}

const SCENE_KEYS = ['background', 'objects', 'order', 'preview', 'viewport'];
const ID = /^[0-9a-f-]{36}$/;
const MAX_IDS = 10000;
const MAX_VALUES = 500000;
const MAX_DEPTH = 40;
const MAX_NUMBER = 1e9;
const MAX_PREVIEW = 600000;
const MAX_IMAGE_SIDE = 16384;
const MAX_IMAGE_PIXELS = 64_000_000;
const FORBIDDEN_KEYS = new Set(['__proto__', 'prototype', 'constructor']);
const IMAGE_KEYS = new Set(['src', 'source']);

/** A PNG, JPEG or WebP data URL: the only images a scene may carry. */
export const isImageDataUrl = (value: unknown): value is string =>
  typeof value === 'string' && /^data:image\/(png|jpeg|webp)[;,]/i.test(value);

const isRecord = (value: unknown): value is JsonRecord => typeof value === 'object' && value !== null && !Array.isArray(value);

/** The canvas size and view transform as the scene's viewport (the scene point at the canvas centre). */
export function relayViewport(transform: readonly number[], width: number, height: number): RelayViewport {
  const [zoom = 1, , , , tx = 0, ty = 0] = transform;
  const [w, h] = [Math.max(1, width), Math.max(1, height)];
  return { x: (w / 2 - tx) / zoom, y: (h / 2 - ty) / zoom, zoom, width: w, height: h };
}

/** The paper as viewers paint it: dark papers are named apart, except the three that only invert. */
export const relayBackground = (paper: string, appearance: 'light' | 'dark'): string =>
  appearance === 'dark' && !['white', 'grid', 'paper'].includes(paper) ? `${paper}-dark` : paper;

function fail(message: string): never {
  throw new Error(message);
}

function checkViewport(viewport: unknown): void {
  if (!isRecord(viewport)) fail('Invalid viewport');
  const { x, y, zoom, width, height } = viewport as Record<string, unknown>;
  const finite = [x, y, zoom, width, height].every((n) => typeof n === 'number' && Number.isFinite(n));
  if (
    !finite ||
    (zoom as number) < 0.01 || (zoom as number) > 100 ||
    !((width as number) > 0 && (width as number) <= 20000) ||
    !((height as number) > 0 && (height as number) <= 20000) ||
    Math.abs(x as number) > MAX_NUMBER || Math.abs(y as number) > MAX_NUMBER
  ) fail('Invalid viewport');
}

function checkImageSize(record: JsonRecord): void {
  const { sketchloomSourceWidth: w, sketchloomSourceHeight: h } = record;
  if (w === undefined && h === undefined) return;
  const side = (n: unknown) => Number.isInteger(n) && (n as number) > 0 && (n as number) <= MAX_IMAGE_SIDE;
  if (!side(w) || !side(h) || (w as number) * (h as number) > MAX_IMAGE_PIXELS) fail('Invalid image dimensions');
}

/** Walks the object records: value count, depth, numbers, keys and image sources. */
function checkValues(objects: JsonRecord): void {
  let values = 0;
  const visit = (value: unknown, depth: number, key: string | null): void => {
    values += 1;
    if (values > MAX_VALUES || depth > MAX_DEPTH) fail('Scene too complex');
    if (typeof value === 'number' && !(Number.isFinite(value) && Math.abs(value) <= MAX_NUMBER)) fail('Invalid number');
    if (key !== null && IMAGE_KEYS.has(key) && value !== null && value !== undefined && !isImageDataUrl(value)) {
      fail('External images are not allowed');
    }
    if (Array.isArray(value)) {
      for (const item of value) visit(item, depth + 1, null);
    } else if (isRecord(value)) {
      checkImageSize(value);
      for (const [k, v] of Object.entries(value)) {
        if (FORBIDDEN_KEYS.has(k)) fail('Invalid key');
        visit(v, depth + 1, k);
      }
    }
  };
  visit(objects, 0, null);
}

/** Throws the rule's message when the scene breaks one. */
export function checkScene(scene: unknown): asserts scene is RelayScene {
  if (!isRecord(scene) || Object.keys(scene).sort().join() !== SCENE_KEYS.join()) fail('Invalid scene');
  const { order, objects, viewport, background, preview } = scene;
  if (!Array.isArray(order) || order.length > MAX_IDS || new Set(order).size !== order.length ||
      !order.every((id) => typeof id === 'string' && ID.test(id))) fail('Invalid objects');
  if (!isRecord(objects)) fail('Invalid changes');
  const listed = new Set(order as string[]);
  if (Object.keys(objects).some((id) => !listed.has(id))) fail('Invalid changes');
  checkViewport(viewport);
  const paper = typeof background === 'string' ? background.replace(/-dark$/, '') : '';
  if (!(PAPERS as readonly string[]).includes(paper)) fail('Invalid preview');
  if (typeof preview !== 'string' || preview.length > MAX_PREVIEW || (preview !== '' && !isImageDataUrl(preview))) fail('Invalid preview');
  checkValues(objects);
  if (order.length !== Object.keys(objects).length || !order.every((id) => isRecord(objects[id]))) fail('Incomplete scene');
  for (const [id, record] of Object.entries(objects)) {
    if ((record as JsonRecord).sketchloomId !== undefined && (record as JsonRecord).sketchloomId !== id) fail('Invalid object identity');
  }
}
