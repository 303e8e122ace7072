// Shapes of the drawing document: the version 4 envelope and its parts.

/** An object record: Fabric's object JSON plus the custom keys. */
export type ObjectRecord = Record<string, unknown>;

export interface Viewport {
  zoom: number;
  x: number;
  y: number;
}

export interface CanvasJSON {
  version?: string;
  objects: ObjectRecord[];
  [key: string]: unknown;
}

export interface DocumentEnvelope {
  version: 4;
  json: CanvasJSON;
  viewport?: Viewport;
  background: string;
  updatedAt: number;
  documentId?: string;
}

export interface Point {
  x: number;
  y: number;
}

/** The custom keys the editor writes on records. */
export const CUSTOM_KEYS = [
  'sketchloomId',
  'sketchloomKind',
  'sketchloomBrushKind',
  'sketchloomColor',
  'sketchloomBaseWidth',
  'sketchloomColorToken',
  'sketchloomFillToken',
  'sketchloomFillStrength',
  'sketchloomNode',
  'sketchloomConnection',
  'sketchloomConnectionLabel',
  'sketchloomMindTopic',
  'sketchloomMagnet',
] as const;

/** Most records a document may list. */
export const MAX_RECORDS = 10000;
/** Default time limit of a load, in milliseconds. */
export const LOAD_TIME_LIMIT_MS = 10000;

export const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

export const isFiniteNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

export const isPoint = (value: unknown): value is Point =>
  isObject(value) && isFiniteNumber(value.x) && isFiniteNumber(value.y);

export const typeName = (record: ObjectRecord): string =>
  typeof record.type === 'string' ? record.type.toLowerCase() : '';
