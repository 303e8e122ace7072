// Magnet stickers on the canvas: the three-layer group, its restrictions and its scale.
import { ActiveSelection, type Canvas, type FabricObject, Gradient, Group, Path, type Point, Shadow } from 'fabric';
import { type MagnetPreset, magnetPreset } from './magnet-presets';

export function buildMagnet(preset: MagnetPreset): Group {
  const rim = new Path(preset.outline, {
    fill: preset.rim,
    top: 3,
    shadow: new Shadow({ color: 'rgba(15, 23, 42, 0.24)', blur: 8, offsetX: 0, offsetY: 3.5 }),
  });
  const body = new Path(preset.outline, {
    fill: new Gradient({
      type: 'linear',
      gradientUnits: 'percentage',
      coords: { x1: 0.14, y1: 0, x2: 0.86, y2: 1 },
      colorStops: [{ offset: 0, color: preset.light }, { offset: 0.46, color: preset.colour }, { offset: 1, color: preset.dark }],
    }),
    stroke: 'rgba(255, 255, 255, 0.44)',
    strokeWidth: 1.25,
    strokeLineJoin: 'round',
  });
  const highlight = new Path(preset.highlight, { fill: 'rgba(255, 255, 255, 0.34)' });
  // Paths are placed by their own bounds; keep the three layers in the preset's local box.
  for (const [layer, dy] of [[rim, 3], [body, 0], [highlight, 0]] as const) {
    const offset = layer.pathOffset;
    layer.set({ originX: 'center', originY: 'center', left: offset.x, top: offset.y + dy });
  }
  return new Group([rim, body, highlight], { originX: 'center', originY: 'center' });
}

export const isMagnet = (object: FabricObject): boolean => typeof (object as { sketchloomMagnet?: unknown }).sketchloomMagnet === 'string';

/** No controls, no scaling, no rotation, no sub-target hit testing. */
export function restrictMagnet(object: FabricObject): void {
  object.set({ hasControls: false, lockScalingX: true, lockScalingY: true, lockRotation: true, lockSkewingX: true, lockSkewingY: true });
  if (object instanceof Group) object.set({ subTargetCheck: false, interactive: false });
}

/**
 * A multi-selection made only of magnets has their restrictions; one that holds anything else keeps
 * its handles (Fabric reuses the selection as objects join it, so they are given back too).
 */
export function fitSelectionToMagnets(selection: ActiveSelection): void {
  if (selection.getObjects().every(isMagnet)) restrictMagnet(selection);
  else selection.set({ hasControls: true, lockScalingX: false, lockScalingY: false, lockRotation: false, lockSkewingX: false, lockSkewingY: false });
}

export function createMagnet(presetId: string, at: Point, scale: number): Group {
  const preset = magnetPreset(presetId);
  const group = buildMagnet(preset);
  group.set({ left: at.x, top: at.y, scaleX: scale, scaleY: scale });
  Object.assign(group, { sketchloomKind: 'magnet', sketchloomMagnet: preset.id });
  restrictMagnet(group);
  group.setCoords();
  return group;
}

/**
 * Gives every magnet (those given, by default every object that is one) the scale; differences
 * under 0.0001 are ignored. A multi-selection that holds
 * magnets is rebuilt around the rescaled objects. Returns whether anything changed.
 */
export function syncMagnetScales(canvas: Canvas, scale: number, magnets: Iterable<FabricObject> = canvas.getObjects()): boolean {
  const needs = (o: FabricObject) => isMagnet(o) && (Math.abs(o.scaleX - scale) >= 0.0001 || Math.abs(o.scaleY - scale) >= 0.0001);
  const stale = [...magnets].filter(needs);
  if (!stale.length) return false;
  const active = canvas.getActiveObject();
  const selection = active instanceof ActiveSelection ? active.getObjects() : null;
  const holdsMagnet = selection?.some(isMagnet) ?? false;
  if (holdsMagnet) canvas.discardActiveObject();
  for (const object of stale) {
    if (!needs(object)) continue;
    const centre = object.getCenterPoint();
    object.set({ scaleX: scale, scaleY: scale });
    object.setPositionByOrigin(centre, 'center', 'center');
    object.setCoords();
  }
  if (holdsMagnet && selection) {
    const rebuilt = new ActiveSelection(selection, { canvas });
    fitSelectionToMagnets(rebuilt);
    canvas.setActiveObject(rebuilt);
  }
  return true;
}
