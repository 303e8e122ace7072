// Whole-document checks of a load: envelope, version, canvas, size, paper and view.
import { LEGACY_PAPER_NAMES, isPaper, type Paper } from '../palette/papers';
import { DocumentError } from './errors';
import type { LegacyVersion } from './migrate';
import { MAX_RECORDS, isFiniteNumber, isObject, type Viewport } from './types';

export interface Envelope {
  /** Set for version 1 and 2 documents, whose list holds legacy items. */
  legacy?: LegacyVersion;
  /** Legacy items or object records, unchecked. */
  list: unknown[];
  /** The canvas object of a version 3/4 document. */
  canvas?: Record<string, unknown>;
  background: Paper;
  viewport?: Viewport;
  /** A present background or viewport was not accepted. */
  partial: boolean;
  /** The canvas was given as text and parsed here: nothing else holds its records. */
  parsed?: boolean;
}

export function readBackground(value: unknown, legacy: boolean): { background: Paper; accepted: boolean } {
  const name = typeof value === 'string' ? (LEGACY_PAPER_NAMES[value] ?? value) : value;
  if (isPaper(name)) return { background: name, accepted: true };
  return { background: legacy ? 'white' : 'paper', accepted: value === undefined };
}

export function readViewport(value: unknown): Viewport | undefined {
  if (!isObject(value)) return undefined;
  const { x, y, zoom } = value;
  if (!isFiniteNumber(x) || !isFiniteNumber(y) || !isFiniteNumber(zoom) || zoom < 0.01 || zoom > 100) return undefined;
  return { x, y, zoom };
}

/** Checks a document value; throws a DocumentError when it cannot be loaded at all. */
export function readEnvelope(document: unknown): Envelope {
  if (!isObject(document)) throw new DocumentError('Invalid document');
  const { version } = document;
  let legacy: LegacyVersion | undefined;
  let list: unknown[];
  let canvas: Record<string, unknown> | undefined;
  let parsed = false;
  if (version === 1 && Array.isArray(document.strokes)) {
    legacy = 1;
    list = document.strokes;
  } else if (version === 2 && Array.isArray(document.items)) {
    legacy = 2;
    list = document.items;
  } else if (version === 3 || version === 4) {
    let json = document.json;
    if (typeof json === 'string') {
      try {
        json = JSON.parse(json) as unknown;
        parsed = true;
      } catch {
        throw new DocumentError('Invalid canvas JSON');
      }
    }
    if (!isObject(json) || !Array.isArray(json.objects)) throw new DocumentError('Invalid canvas JSON');
    canvas = json;
    list = json.objects;
  } else {
    throw new DocumentError('Unsupported document version');
  }
  if (list.length > MAX_RECORDS) throw new DocumentError('Document too large');

  const { background, accepted } = readBackground(document.background, legacy !== undefined);
  const viewport = readViewport(document.viewport);
  const viewportRejected = document.viewport !== undefined && viewport === undefined;
  const envelope: Envelope = { list, background, partial: !accepted || viewportRejected };
  if (legacy !== undefined) envelope.legacy = legacy;
  if (canvas) envelope.canvas = canvas;
  if (parsed) envelope.parsed = true;
  if (viewport) envelope.viewport = viewport;
  return envelope;
}
