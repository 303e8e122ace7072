// The laser pointer and the spotlight: an overlay above the canvas that takes the pointer while a
// tool is on, keeps the laser's short trail and hands every drawn state to the audience.
import type { PointerState, TrailPoint } from '../scene/packet';
import { type LaserColour, TRAIL_LIFETIME_MS, drawPointer, isLaserColour } from './pointer-render';

export type PointerMode = 'off' | 'laser' | 'spotlight';
export const LASER_COLOUR_STORAGE = 'quillary:laser-color';

const MERGE_DISTANCE = 5;
const WHEEL_FACTOR = 0.15;
const [MIN_RADIUS, MAX_RADIUS] = [60, 280];

type Listener<T> = (value: T) => void;

export class PointerTools {
  readonly canvas = document.createElement('canvas');
  private mode: PointerMode = 'off';
  private laserColour: LaserColour = 'sky';
  private trail: TrailPoint[] = [];
  private pointer: { x: number; y: number } | null = null;
  private radius = 120;
  private width = 1;
  private height = 1;
  private renderedState: PointerState | null = null;
  private frame = 0;
  private readonly modeListeners = new Set<Listener<PointerMode>>();
  private readonly colourListeners = new Set<Listener<LaserColour>>();

  constructor(
    private readonly host: HTMLElement,
    /** Called whenever the audience should get a new pointer state. */
    private readonly audienceChanged: () => void,
    /** Hands the overlay to the frame capture (null while off). */
    private readonly setOverlay: (canvas: HTMLCanvasElement | null) => void = () => {},
    private readonly storage: Pick<Storage, 'getItem' | 'setItem'> = localStorage,
  ) {
    this.canvas.className = 'presenter-overlay';
    this.canvas.hidden = true;
    host.append(this.canvas);
    const saved = storage.getItem(LASER_COLOUR_STORAGE);
    if (isLaserColour(saved)) this.laserColour = saved;
    new ResizeObserver(() => this.mode !== 'off' && this.measure()).observe(host);
    this.canvas.addEventListener('pointermove', (e) => this.move(e));
    this.canvas.addEventListener('pointerleave', () => {
      this.pointer = null;
      this.requestFrame();
    });
    this.canvas.addEventListener('wheel', (e) => {
      e.preventDefault();
      e.stopPropagation();
      if (this.mode !== 'spotlight') return;
      this.radius = Math.min(MAX_RADIUS, Math.max(MIN_RADIUS, this.radius - e.deltaY * WHEEL_FACTOR));
      this.requestFrame();
    }, { passive: false });
  }

  getMode(): PointerMode {
    return this.mode;
  }

  setMode(mode: PointerMode): void {
    if (mode === this.mode) return;
    this.mode = mode;
    this.trail = [];
    const on = mode !== 'off';
    this.canvas.hidden = !on;
    this.canvas.style.cursor = on ? 'none' : '';
    this.setOverlay(on ? this.canvas : null);
    if (on) this.measure();
    else {
      cancelAnimationFrame(this.frame);
      this.frame = 0;
      this.renderedState = null;
      this.canvas.getContext('2d')?.clearRect(0, 0, this.width, this.height);
      this.audienceChanged();
    }
    for (const listener of this.modeListeners) listener(mode);
  }

  /** Switches to the tool, or off when it is already on. */
  toggle(mode: Exclude<PointerMode, 'off'>): void {
    this.setMode(this.mode === mode ? 'off' : mode);
  }

  getLaserColor(): LaserColour {
    return this.laserColour;
  }

  setLaserColor(colour: string): void {
    if (!isLaserColour(colour)) return;
    this.laserColour = colour;
    this.storage.setItem(LASER_COLOUR_STORAGE, colour);
    for (const listener of this.colourListeners) listener(colour);
    this.requestFrame();
  }

  /** The last state drawn, null while off. */
  getAudienceState(): PointerState | null {
    return this.renderedState;
  }

  onChange(listener: Listener<PointerMode>): () => void {
    return this.subscribe(this.modeListeners, listener, this.mode);
  }

  onColorChange(listener: Listener<LaserColour>): () => void {
    return this.subscribe(this.colourListeners, listener, this.laserColour);
  }

  private subscribe<T>(set: Set<Listener<T>>, listener: Listener<T>, now: T): () => void {
    set.add(listener);
    listener(now);
    return () => set.delete(listener);
  }

  private measure(): void {
    this.width = Math.max(1, this.host.clientWidth);
    this.height = Math.max(1, this.host.clientHeight);
    const ratio = Math.min(2, Math.max(1, devicePixelRatio || 1));
    this.canvas.width = Math.round(this.width * ratio);
    this.canvas.height = Math.round(this.height * ratio);
    this.canvas.getContext('2d')?.setTransform(this.canvas.width / this.width, 0, 0, this.canvas.height / this.height, 0, 0);
    this.requestFrame();
  }

  private move(event: PointerEvent): void {
    const events = event.getCoalescedEvents?.() ?? [];
    const moves = events.length ? events : [event];
    const now = performance.now();
    const lastStamp = moves[moves.length - 1]!.timeStamp;
    if (this.mode === 'laser' && !this.pointer) this.trail = [];
    const box = this.canvas.getBoundingClientRect();
    for (const move of moves) {
      this.pointer = { x: move.clientX - box.left, y: move.clientY - box.top };
      if (this.mode !== 'laser') continue;
      const last = this.trail[this.trail.length - 1];
      this.addPoint({ ...this.pointer, t: Math.max(last?.t ?? 0, now - Math.max(0, lastStamp - move.timeStamp)) });
    }
    this.requestFrame();
  }

  private addPoint(point: TrailPoint): void {
    const trail = this.trail;
    const last = trail[trail.length - 1];
    if (last && last.x === point.x && last.y === point.y) return;
    const before = trail[trail.length - 2];
    if (last && before && Math.hypot(last.x - before.x, last.y - before.y) < MERGE_DISTANCE) trail[trail.length - 1] = point;
    else trail.push(point);
  }

  private requestFrame(): void {
    if (this.mode === 'off' || this.frame) return;
    this.frame = requestAnimationFrame(() => this.draw());
  }

  private draw(): void {
    this.frame = 0;
    if (this.mode === 'off') return;
    const now = performance.now();
    this.trail = this.trail.filter((p) => now - p.t <= TRAIL_LIFETIME_MS);
    this.renderedState = {
      mode: this.mode,
      color: this.laserColour,
      pointer: this.pointer && { ...this.pointer },
      radius: this.radius,
      trail: this.trail.map((p) => ({ ...p })),
      now,
    };
    const ctx = this.canvas.getContext('2d');
    if (ctx) drawPointer(ctx, this.width, this.height, this.renderedState);
    this.audienceChanged();
    if (this.mode === 'laser' && (this.trail.length || (this.pointer && this.laserColour === 'rainbow'))) this.requestFrame();
  }
}
