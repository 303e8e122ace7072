// The scene updates a show sends to its audience: numbered full or delta packets.
export type ObjectRecord = Record<string, unknown>;

/** What the audience needs to place the drawing as the presenter sees it. */
export interface AudienceView {
  zoom: number;
  x: number;
  y: number;
  /** The presenter's canvas size in screen pixels. */
  width: number;
  height: number;
  background: string;
  appearance: 'light' | 'dark';
}

export interface StrokePoint {
  x: number;
  y: number;
  pressure?: number;
  time?: number;
}

export type LiveStrokeKind = 'normal' | 'pencil' | 'watercolor' | 'marker' | 'fountain' | 'eraser';

/** The freehand stroke being drawn right now, in scene coordinates. */
export interface LiveStroke {
  id: number;
  kind: LiveStrokeKind;
  color: string;
  width: number;
  points: StrokePoint[];
  seed?: number;
}

export interface StrokeTail {
  id: number;
  from: number;
  points: StrokePoint[];
}

export interface TrailPoint {
  x: number;
  y: number;
  t: number;
}

/** The presenter's laser or spotlight, in the presenter's canvas area (CSS pixels). */
export interface PointerState {
  mode: 'laser' | 'spotlight';
  color: string;
  pointer: { x: number; y: number } | null;
  radius: number;
  trail: TrailPoint[];
  now: number;
}

export interface AudiencePacket {
  revision: number;
  reset: boolean;
  view?: AudienceView;
  order?: string[];
  objects?: Record<string, ObjectRecord>;
  light?: Record<string, ObjectRecord>;
  extras?: ObjectRecord;
  stroke?: LiveStroke | null;
  strokeTail?: StrokeTail;
  pointer?: PointerState | null;
}
