// The pen's brush kinds and the eraser: how each is stored, previewed and thinned.
export const BRUSH_KINDS = ['normal', 'marker', 'pencil', 'watercolor', 'fountain'] as const;
export type BrushKind = (typeof BRUSH_KINDS)[number];
export type StrokeKind = BrushKind | 'eraser';

export interface BrushSpec {
  /** Key 1–5 that selects the brush. */
  readonly key: string | null;
  /** Alpha of the live colour used by the vector preview and the vector fallback. */
  readonly liveAlpha: number;
  /** Width factor of the live preview and the vector fallback. */
  readonly widthFactor: number;
  /** Points closer than this many screen pixels are dropped. */
  readonly thinning: number;
}

export const BRUSHES: Readonly<Record<StrokeKind, BrushSpec>> = {
  normal: { key: '1', liveAlpha: 1, widthFactor: 1, thinning: 0.38 },
  marker: { key: '2', liveAlpha: 0.32, widthFactor: 3.2, thinning: 0.25 },
  pencil: { key: '3', liveAlpha: 0.8, widthFactor: 0.8, thinning: 0.2 },
  watercolor: { key: '4', liveAlpha: 0.22, widthFactor: 1.8, thinning: 0.45 },
  fountain: { key: '5', liveAlpha: 1, widthFactor: 1, thinning: 0.35 },
  eraser: { key: null, liveAlpha: 1, widthFactor: 2, thinning: 0.55 },
};

export const ERASER_COLOUR = '#171717';
export const BRUSH_KIND_STORAGE = 'studio-brush-kind';

export const isBrushKind = (value: unknown): value is BrushKind =>
  typeof value === 'string' && (BRUSH_KINDS as readonly string[]).includes(value);

export const brushForKey = (key: string): BrushKind | null =>
  BRUSH_KINDS.find((kind) => BRUSHES[kind].key === key) ?? null;

/** Translation key of a brush kind's label. */
export const brushLabelKey = (kind: BrushKind): string => `brush.${kind}`;

/** Minimum distance in scene units between recorded samples while drawing. */
export const SAMPLE_SPACING: Readonly<Record<StrokeKind, number>> = {
  normal: 0,
  fountain: 0.4,
  marker: 0.25,
  pencil: 0.25,
  watercolor: 0.25,
  eraser: 0,
};
