// Re-colours objects that follow palette tokens, for Fabric objects and plain records alike.
import type { ColourContext } from './context';
import { fillColour, tokenColour } from './fill';
import { isToken } from './tokens';

/** The loose view of a Fabric object or object record that re-colouring needs. */
interface Paintable {
  type?: unknown;
  sketchloomKind?: unknown;
  sketchloomColorToken?: unknown;
  sketchloomFillToken?: unknown;
  sketchloomFillStrength?: unknown;
  sketchloomNode?: unknown;
  stroke?: unknown;
  strokeWidth?: unknown;
  filters?: unknown;
  objects?: unknown;
  dirty?: boolean;
  getObjects?: () => unknown[];
  set?: (key: string, value: unknown) => unknown;
  applyFilters?: () => void;
  [key: string]: unknown;
}

interface TintFilter {
  type?: unknown;
  mode?: unknown;
  color?: unknown;
}

const TEXT_TYPES = ['text', 'itext', 'textbox'];

function typeOf(object: Paintable): string {
  return typeof object.type === 'string' ? object.type.toLowerCase() : '';
}

function childrenOf(object: Paintable): Paintable[] {
  if (typeof object.getObjects === 'function') return object.getObjects() as Paintable[];
  return Array.isArray(object.objects) ? (object.objects as Paintable[]) : [];
}

function assign(object: Paintable, key: string, value: unknown): boolean {
  if (object[key] === value) return false;
  if (typeof object.set === 'function') object.set(key, value);
  else object[key] = value;
  return true;
}

const isTint = (filter: TintFilter | null | undefined): boolean => filter?.type === 'BlendColor' && filter.mode === 'tint';

/** Makes the tint filter an image stroke gets; live Fabric images need a Fabric filter. */
export type TintFactory = (colour: string) => object;

/** The tint filter as an object record. */
export const recordTint: TintFactory = (colour) => ({ type: 'BlendColor', color: colour, mode: 'tint', alpha: 1 });

function tint(image: Paintable, colour: string, makeTint: TintFactory): boolean {
  const current = Array.isArray(image.filters) ? (image.filters as Array<TintFilter | null>) : [];
  const tints = current.filter(isTint);
  if (tints.length === 1 && tints[0]?.color === colour) return false;
  image.filters = [...current.filter((f) => !isTint(f)), makeTint(colour)];
  image.applyFilters?.();
  return true;
}

/** Gives an object its main colour by kind: text fill, stroke colour (tint for raster strokes), shape outline. */
export function applyMainColour(target: object, colour: string, makeTint: TintFactory): boolean {
  const object = target as Paintable;
  const kind = object.sketchloomKind;
  if (kind === 'text' || (kind === undefined && TEXT_TYPES.includes(typeOf(object)))) {
    return assign(object, 'fill', colour);
  }
  if (kind === 'stroke') {
    const changed = assign(object, 'sketchloomColor', colour);
    if (typeOf(object) === 'image') {
      // A raster without a tint shows the colour it was drawn in: a tint only has to change that.
      const tinted = Array.isArray(object.filters) && (object.filters as Array<TintFilter | null>).some(isTint);
      return (changed || tinted) && tint(object, colour, makeTint) ? true : changed;
    }
    const filled = !object.stroke || object.strokeWidth === 0;
    return assign(object, filled ? 'fill' : 'stroke', colour) || changed;
  }
  const body = object.sketchloomNode ? childrenOf(object)[0] : undefined;
  return assign(body ?? object, 'stroke', colour);
}

/**
 * Re-colours one object (and its group children) for a context; reports whether anything changed.
 * Records get record filters; pass liveTint (palette/live) for Fabric objects.
 */
export function applyObjectPalette(target: object, context: ColourContext, makeTint: TintFactory = recordTint): boolean {
  const object = target as Paintable;
  if (object.sketchloomKind === 'magnet') return false;
  let changed = false;
  if (isToken(object.sketchloomColorToken)) {
    changed = applyMainColour(object, tokenColour(object.sketchloomColorToken, context), makeTint) || changed;
  }
  if (isToken(object.sketchloomFillToken)) {
    const raw = object.sketchloomFillStrength;
    const strength = typeof raw === 'number' && Number.isFinite(raw) ? Math.min(1, Math.max(0, raw)) : 1;
    changed = assign(object, 'fill', fillColour(object.sketchloomFillToken, context, strength)) || changed;
  }
  let childChanged = false;
  for (const child of childrenOf(object)) childChanged = applyObjectPalette(child, context, makeTint) || childChanged;
  if (childChanged && typeof object.set === 'function') object.set('dirty', true);
  return changed || childChanged;
}
