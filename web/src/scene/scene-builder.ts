// Turns the live canvas into the numbered packets of one show: a full scene first (and whenever
// asked), then only what changed — whole records, light properties, order, view, stroke, pointer.
import { type AudiencePacket, type AudienceView, type LiveStroke, type ObjectRecord, type PointerState, type StrokePoint } from './packet';

/** What the builder reads from the canvas engine. */
export interface SceneSource {
  /** Raised by every change of the canvas's objects. */
  readonly sceneRevision: number;
  /** The canvas record with its `objects`. */
  serializeCanvas(): ObjectRecord & { objects: ObjectRecord[] };
  view(): AudienceView;
  /** The freehand stroke in progress, or null. */
  audienceStroke(): LiveStroke | null;
}

const NUMBER_KEYS = new Set(['left', 'top', 'scaleX', 'scaleY', 'skewX', 'skewY', 'angle', 'opacity']);
const BOOLEAN_KEYS = new Set(['flipX', 'flipY']);
const PAINT_KEYS = new Set(['fill', 'stroke']);

function lightValue(key: string, value: unknown): boolean {
  if (NUMBER_KEYS.has(key)) return typeof value === 'number';
  if (BOOLEAN_KEYS.has(key)) return typeof value === 'boolean';
  if (PAINT_KEYS.has(key)) return typeof value === 'string' || value === null;
  return false;
}

/**
 * The light properties that changed between two records; null when anything else changed (a
 * removed key included), so the whole record must travel.
 */
export function lightDifference(before: ObjectRecord, after: ObjectRecord): ObjectRecord | null {
  const diff: ObjectRecord = {};
  for (const key of new Set([...Object.keys(before), ...Object.keys(after)])) {
    const [a, b] = [before[key], after[key]];
    if (a === b || JSON.stringify(a) === JSON.stringify(b)) continue;
    if (!(key in after) || !lightValue(key, b)) return null;
    diff[key] = b;
  }
  return diff;
}

const samePoint = (a: StrokePoint, b: StrokePoint) =>
  a.x === b.x && a.y === b.y && a.pressure === b.pressure && a.time === b.time;

const copyStroke = (stroke: LiveStroke): LiveStroke => ({ ...stroke, points: stroke.points.map((p) => ({ ...p })) });

const idOf = (record: ObjectRecord, index: number): string =>
  typeof record.sketchloomId === 'string' ? record.sketchloomId : `#${index}`;

export class SceneBuilder {
  revision = 0;
  private documentRevision = -1;
  private objects = new Map<string, ObjectRecord>();
  private order: string[] = [];
  private extras: ObjectRecord = {};
  private extrasText = '';
  private view: AudienceView | null = null;
  private viewText = '';
  private stroke: LiveStroke | null = null;
  private pointer: PointerState | null = null;

  constructor(private readonly source: SceneSource) {}

  /** The next packet, or null when nothing changed. While paused only a requested full packet comes out. */
  next(pointer: PointerState | null, reset: boolean, paused: boolean): AudiencePacket | null {
    const delta: Omit<AudiencePacket, 'revision' | 'reset'> = {};
    if (!paused) {
      reset = this.readScene(delta, reset);
      const view = this.source.view();
      const viewText = JSON.stringify(view);
      if (viewText !== this.viewText) {
        [this.view, this.viewText, delta.view] = [view, viewText, view];
      }
      this.readStroke(delta, reset);
      if (pointer !== this.pointer) {
        this.pointer = pointer;
        delta.pointer = pointer;
      }
    }
    if (reset && this.view) {
      this.revision += 1;
      return {
        revision: this.revision,
        reset: true,
        view: this.view,
        order: [...this.order],
        objects: Object.fromEntries(this.objects),
        extras: this.extras,
        stroke: this.stroke && copyStroke(this.stroke),
        pointer: this.pointer,
      };
    }
    if (!Object.keys(delta).length) return null;
    this.revision += 1;
    return { revision: this.revision, reset: false, ...delta };
  }

  /** Reads the objects when the engine's scene changed; returns whether the packet must be full. */
  private readScene(delta: Omit<AudiencePacket, 'revision' | 'reset'>, reset: boolean): boolean {
    const revision = this.source.sceneRevision;
    if (revision === this.documentRevision) return reset;
    const { objects: records, ...extras } = this.source.serializeCanvas();
    const order: string[] = [];
    const next = new Map<string, ObjectRecord>();
    records.forEach((record, index) => {
      const id = idOf(record, index);
      order.push(id);
      next.set(id, record);
      if (reset) return;
      const previous = this.objects.get(id);
      const light = previous && lightDifference(previous, record);
      if (!light) (delta.objects ??= {})[id] = record;
      else if (Object.keys(light).length) (delta.light ??= {})[id] = light;
    });
    if (order.length !== this.order.length || order.some((id, i) => id !== this.order[i])) delta.order = order;
    const extrasText = JSON.stringify(extras);
    if (extrasText !== this.extrasText) reset = true;
    [this.extras, this.extrasText, this.order, this.objects, this.documentRevision] = [extras, extrasText, order, next, revision];
    return reset;
  }

  private readStroke(delta: Omit<AudiencePacket, 'revision' | 'reset'>, reset: boolean): void {
    const current = this.source.audienceStroke();
    if (!current) {
      if (this.stroke) {
        delta.stroke = null;
        this.stroke = null;
      }
      return;
    }
    if (reset || !this.stroke || this.stroke.id !== current.id) {
      this.stroke = copyStroke(current);
      delta.stroke = copyStroke(current);
      return;
    }
    const sent = this.stroke.points;
    const points = current.points;
    let common = 0;
    while (common < sent.length && common < points.length && samePoint(sent[common]!, points[common]!)) common += 1;
    if (common === sent.length && common === points.length) return;
    delta.strokeTail = { id: current.id, from: common, points: points.slice(common).map((p) => ({ ...p })) };
    this.stroke.points = points.map((p) => ({ ...p }));
  }
}
