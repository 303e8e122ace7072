// Serialises a live canvas into the version 4 envelope.
import type { StaticCanvas } from 'fabric';
import { normaliseIdentities } from './ids';
import { CUSTOM_KEYS, type CanvasJSON, type DocumentEnvelope } from './types';

/**
 * The version 4 envelope of a canvas, ids normalised first. Objects of an active multi-object
 * selection are written with their absolute transforms (Fabric's Canvas does that on export).
 */
export function snapshot(canvas: StaticCanvas, background: string): DocumentEnvelope {
  const { version, viewport, updatedAt } = envelopeFields(canvas, background);
  return { version, json: canvasJson(canvas), viewport, background, updatedAt };
}

/** The canvas part of the envelope, ids normalised first. */
export function canvasJson(canvas: StaticCanvas): CanvasJSON {
  normaliseIdentities(canvas.getObjects());
  return canvas.toObject([...CUSTOM_KEYS]) as CanvasJSON;
}

/** Everything of the envelope but its canvas part, in the envelope's key order. */
export function envelopeFields(canvas: StaticCanvas, background: string): Omit<DocumentEnvelope, 'json'> {
  const [zoom = 1, , , , x = 0, y = 0] = canvas.viewportTransform;
  return { version: 4, viewport: { zoom, x, y }, background, updatedAt: Date.now() };
}

/** The compact text a drawing file holds. */
export const serialiseDocument = (envelope: DocumentEnvelope): string => JSON.stringify(envelope);
