// Serialises a live canvas into the version 4 envelope.
import type { StaticCanvas } from 'fabric';
import { normaliseIdentities } from './ids';
import { CUSTOM_KEYS, type CanvasJSON, type DocumentEnvelope } from './types';

/**
 * The version 4 envelope of a canvas, ids normalised first. Objects of an active multi-object
 * selection are written with their absolute transforms (Fabric's Canvas does that on export).
 */
export function snapshot(canvas: StaticCanvas, background: string): DocumentEnvelope {
  normaliseIdentities(canvas.getObjects());
  const json = canvas.toObject([...CUSTOM_KEYS]) as CanvasJSON;
  const [zoom = 1, , , , x = 0, y = 0] = canvas.viewportTransform;
  return { version: 4, json, viewport: { zoom, x, y }, background, updatedAt: Date.now() };
}

/** The compact text a drawing file holds. */
export const serialiseDocument = (envelope: DocumentEnvelope): string => JSON.stringify(envelope);
